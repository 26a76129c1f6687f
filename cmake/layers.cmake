# Which folder may use which. Each line declares a folder and the folders below it that its
# code may include and its libraries may link; a folder uses its own files freely, and a
# sub-folder that is not declared (exchange/win32/, presentation/win32/, ...) belongs to the
# folder above it. Nothing may use a folder that is not listed after it here.
#
# Read by the build (cmake/layering.cmake: every library's include path shows only its own
# folder, and a link to a library of a folder not listed fails the configuration) and by the
# include check (cmake/check_layers.cmake, the test `layers`). A new folder is declared here,
# below everything it uses and above everything that uses it.
#
#            folder                   may use
toran_layer(host_interface)
toran_layer(device                   host_interface)
toran_layer(platform                 host_interface)
toran_layer(exchange                 host_interface device platform)
toran_layer(presentation             host_interface device platform)
toran_layer(window/pictures)
toran_layer(window                   host_interface device platform presentation window/pictures)
toran_layer(dll                      host_interface device platform exchange presentation window)
toran_layer(cabinet                  host_interface device exchange)
toran_layer(host                     host_interface device platform exchange cabinet dll)
toran_layer(tools/schedule           host_interface device platform exchange host)
toran_layer(tools/host_simulator     host_interface device platform exchange cabinet host)
toran_layer(tools/cabinet_emulator   host_interface device platform exchange cabinet host)
toran_layer(tools/describe           host_interface device platform host)
toran_layer(tools/gateway            host_interface device platform exchange cabinet dll host
                                     tools/schedule)
# The gateway's Modbus server and MQTT client on its host loop, and the service over them all.
toran_layer(tools/gateway/modbus     host_interface device platform exchange cabinet dll host
                                     tools/gateway)
toran_layer(tools/gateway/mqtt       host_interface device platform exchange cabinet dll host
                                     tools/gateway)
toran_layer(tools/gateway/service    host_interface device platform exchange cabinet dll host
                                     tools/gateway tools/gateway/modbus tools/gateway/mqtt)
# The fuzz targets' oracles restate the rules on their own: they use nothing of the product.
toran_layer(tests/fuzz/oracle)
toran_layer(tests/common             host_interface device exchange)
toran_layer(tests ALL)
toran_layer(bench ALL)
