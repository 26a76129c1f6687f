#pragma once
// CPU time of this process (every thread of it, user and system, as GetProcessTimes gives it;
// under Wine that is the Linux process's own) and of the Wine server, which does the system's
// share of many Windows calls in a process of its own: read from its /proc stat through the Z:
// drive.
namespace bench {

// Seconds of CPU since this process started.
double ProcessCpuSeconds();

// Seconds of CPU since the Linux process pid started, or -1 when /proc cannot be read (not
// under Wine). The Wine server opens the file for its client, so /proc/self would name the
// server itself: the pid is always given.
double LinuxProcessCpuSeconds(int pid);

}  // namespace bench
