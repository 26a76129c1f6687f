#pragma once
// Resource ids of the control window's pictures, shared by window.rc and the window's code.
#define TORAN_IDB_MIMIC_BACKGROUND 501
#define TORAN_IDB_SWITCH_IMAGES 502
#define TORAN_IDB_INSTRUMENT_IMAGES 503
#define TORAN_IDI_PALM_TREE 504
