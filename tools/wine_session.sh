# The Wine session of the project's Windows programs, sourced by ./project with BUILD set: the
# tests' own prefix, created once; a persistent wineserver started outside ctest with its
# streams away from ctest's pipe; an X display for the windows.
#   wine_start [private]   start it (private: always an Xvfb of its own); stopped on exit
#   wine_stop              stop the Wine server and the Xvfb this session started
#   wineserver_pid         the Linux process id of this prefix's Wine server, or 0

# `wine_start private` always starts an Xvfb of its own (the tests send real mouse and key
# input, which must not reach a person's desktop); otherwise the user's display serves, and
# Xvfb only when there is none.
WINE_PREFIX_DIR=$BUILD/windows/wineprefix
XVFB_PID=
wine_start() {
  export WINEPREFIX=$WINE_PREFIX_DIR WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
  if [ -z "${DISPLAY:-}" ] || [ "${1:-}" = private ]; then
    local n=97
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  fi
  # The Russian locale of the product's users: its code page 1251 makes Wine pick the Cyrillic
  # variants of the fonts the plug-in asks for. Tests that need another locale set their own.
  export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating the prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1 </dev/null
  fi
  # Debian's Wine does not find its own fonts (MS Sans Serif, Small Fonts, Tahoma) by itself:
  # they go into the prefix's font folder, where it looks.
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  wineserver -p </dev/null >/dev/null 2>&1 &
  # Start Wine's services now, outside ctest, so that none of them holds ctest's pipe.
  wineboot </dev/null >/dev/null 2>&1
  wine_unmanaged_windows
  trap wine_stop EXIT
}
# Xvfb has no window manager: the project's own programs ask Wine not to wait for one (X11
# "Managed" = N), so that closing a window does not wait 2 s for an answer that never comes.
wine_unmanaged_windows() {
  local reg=$WINEPREFIX/toran-unmanaged.reg exe
  {
    printf 'REGEDIT4\n\n'
    for exe in "$BUILD"/windows/bin/*.exe; do
      [ -e "$exe" ] || continue
      printf '[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s\\X11 Driver]\n"Managed"="N"\n\n' \
        "$(basename "$exe")"
    done
  } >"$reg.new"
  if ! cmp -s "$reg.new" "$reg"; then
    wine regedit /S "$(winepath -w "$reg.new" 2>/dev/null)" </dev/null >/dev/null 2>&1 &&
      mv "$reg.new" "$reg"
  fi
  rm -f "$reg.new"
}
wine_stop() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
}

# The Linux process id of the Wine server of this prefix: the one whose working directory is the
# prefix's server directory, named by the prefix folder's device and inode, whatever other
# prefixes' servers run beside it; 0 when none is found.
wineserver_pid() {
  local dir pid
  dir=server-$(printf %x "$(stat -c %d "$WINEPREFIX")")-$(printf %x "$(stat -c %i "$WINEPREFIX")")
  for pid in $(pgrep -u "$(id -u)" wineserver); do
    case $(readlink "/proc/$pid/cwd" 2>/dev/null) in */"$dir") echo "$pid"; return ;; esac
  done
  echo 0
}
