#!/usr/bin/env bash
# The tools speak their user's language: the same mistakes under a Russian user (LANG and
# LC_ALL ru_RU, which Wine takes for the user's interface language), an English one, and a
# Russian one who chose English with TORAN_LANGUAGE=en. Each row: the tool, its arguments, the
# line it says in English and in Russian. The gateway's log lines are compared without their
# time of day.
#   language_test.sh WORK_DIR [wine] TORAN_SCHEDULE CABINET_EMULATOR [HOST_SIMULATOR]
#                    [toran_gateway=TORAN_GATEWAY]
set -euo pipefail
WORK=$1
shift
RUN=()
if [ "$1" = wine ]; then RUN=(wine); shift; fi
declare -A program=([toran_schedule]=$1 [cabinet_emulator]=$2 [host_simulator]= [toran_gateway]=)
shift 2
for extra in "$@"; do
  case $extra in
    toran_gateway=*) program[toran_gateway]=${extra#toran_gateway=} ;;
    *) program[host_simulator]=$extra ;;
  esac
done
rm -rf "$WORK" && mkdir -p "$WORK"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# tool|arguments (one word each, separated by spaces)|English line|Russian line
printf 'hello\n' > "$WORK/plain.txt"  # a file, and no schedule file
plain=$WORK/plain.txt
[ ${#RUN[@]} -eq 0 ] || plain=Z:$plain
rows=(
  "toran_schedule|moment +abc|toran_schedule: moment +abc: not a number of seconds (such as +60 or -3600)|toran_schedule: moment +abc: не число секунд (например +60 или -3600)"
  "toran_schedule|print nowhere.bin --bogus|toran_schedule: print --bogus: unknown option (print takes --csv or --nights)|toran_schedule: print --bogus: неизвестный параметр (у print есть --csv и --nights)"
  "toran_schedule|--help|Exit codes: 0 done; 1 a file could not be read or written; 2 a mistake in the|Коды выхода: 0 сделано; 1 файл не удалось прочитать или записать; 2 ошибка"
  "toran_schedule|print nowhere.bin|nowhere.bin: cannot read the file: No such file or directory|nowhere.bin: не удается прочитать файл: нет такого файла или папки"
  "toran_schedule|print $plain|$plain: not a schedule file: the table offset lies beyond the end of the file|$plain: не файл расписания: смещение таблицы указывает за конец файла"
  "cabinet_emulator|c.conf|cabinet_emulator: give either --serial or --listen|cabinet_emulator: задайте либо --serial, либо --listen"
  "cabinet_emulator|c.conf --listen tcp:x|cabinet_emulator: --listen tcp:x: expected tcp:PORT or tcp:HOST:PORT|cabinet_emulator: --listen tcp:x: ожидается tcp:ПОРТ или tcp:УЗЕЛ:ПОРТ"
)
if [ -n "${program[host_simulator]}" ]; then
  rows+=(
    "host_simulator|c.conf --bogus|host_simulator: --bogus: unknown option|host_simulator: --bogus: неизвестный параметр"
    "host_simulator|c.conf --seconds 0|host_simulator: --seconds 0: out of range (seconds from 0.1 to 86400)|host_simulator: --seconds 0: вне допустимых пределов (секунды от 0,1 до 86400)"
    "host_simulator|decode|(host_simulator --help lists every option)|(все параметры: host_simulator --help)"
    "host_simulator|--help|usage: host_simulator CONFIG [--out DIR] [--seconds N] [--window NUMBER]|вызов: host_simulator CONFIG [--out DIR] [--seconds N] [--window NUMBER]"
  )
fi
if [ -n "${program[toran_gateway]}" ]; then
  # A free port for its Modbus server, and a site run for a moment: an emulated cabinet and one
  # on a line that nothing answers (port 1 of this machine refuses at once).
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  printf '[object]\nname = Один\nnumber = 1\naddress = 1\nposition = 16 16\n\n' > "$WORK/site.conf"
  printf '[object]\nname = Два\nnumber = 2\naddress = 2\nposition = 16 16\nlink = tcp 127.0.0.1:1\n\n' >> "$WORK/site.conf"
  printf '[gateway]\nlisten = 127.0.0.1:%s\n' "$port" >> "$WORK/site.conf"
  printf '[object]\nname = Два\nnumber = 2\nposition = 16 16\n\n[gateway]\nlisten = 127.0.0.1\n' > "$WORK/bad.conf"
  site=$WORK/site.conf
  rows+=(
    "toran_gateway|--bogus|toran_gateway: --bogus: unknown option|toran_gateway: --bogus: неизвестный параметр"
    "toran_gateway|--check $WORK/bad.conf|$WORK/bad.conf:1: this [object] has no \"address\"|$WORK/bad.conf:1: у этого [object] нет «address»"
    "toran_gateway|$site --seconds 1|modbus: listening at 127.0.0.1:$port (at most 64 clients, 8 from one address, idle limit 60 s, a request whole within 2000 ms of its first byte)|modbus: принимает подключения на 127.0.0.1:$port (не больше 64 клиентов, 8 с одного адреса, предел простоя 60 с, запрос целиком за 2000 мс от его первого байта)"
    "toran_gateway|$site --seconds 1|#1 Один: unit 1, address \"1\", built-in emulated cabinet|#1 Один: устройство 1, адрес «1», встроенный эмулируемый шкаф"
    "toran_gateway|$site --seconds 1|line tcp 127.0.0.1:1: cannot connect: Connection refused (system error 111); trying again every 3000 ms|линия tcp 127.0.0.1:1: не удаётся подключиться: Connection refused (system error 111); новая попытка каждые 3000 мс"
    "toran_gateway|$site --seconds 1|gateway: the run time is over, stopping|gateway: время работы вышло, остановка"
    "toran_gateway|$site --seconds 1|lines closed|линии закрыты"
    "toran_gateway|$site --seconds 1|modbus: stopped, 0 client(s) disconnected|modbus: остановлен, отключено клиентов: 0"
  )
fi

# says LANGUAGE_SETTINGS... -- TOOL ARGS...: everything the tool wrote, CR LF made LF.
says() {
  local settings=()
  while [ "$1" != -- ]; do settings+=("$1"); shift; done
  shift
  local tool=$1
  shift
  local path=${program[$tool]}
  (cd "$(dirname "$path")" && env -u TORAN_LANGUAGE "${settings[@]}" "${RUN[@]}" "./$(basename "$path")" "$@" 2>&1 ||
     true) | tr -d '\r' | sed -E 's/^[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}  //'
}

russian=(LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 LC_MESSAGES=ru_RU.UTF-8)
english=(LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 LC_MESSAGES=en_US.UTF-8)
declare -A heard=()
for row in "${rows[@]}"; do
  IFS='|' read -r tool args want_en want_ru <<< "$row"
  read -ra words <<< "$args"
  for setting in "russian:ru" "english:en" "chosen english:en"; do
    case $setting in
      russian:*) env_of=("${russian[@]}") ;;
      english:*) env_of=("${english[@]}") ;;
      *) env_of=("${russian[@]}" TORAN_LANGUAGE=en) ;;
    esac
    want=$want_en
    [ "${setting##*:}" = ru ] && want=$want_ru
    # A run that several rows read (the gateway's) is made once for each user.
    key="$setting|$tool|$args"
    [ -n "${heard[$key]+set}" ] || heard[$key]=$(says "${env_of[@]}" -- "$tool" "${words[@]}")
    said=${heard[$key]}
    grep -qxF -- "$want" <<< "$said" ||
      fail "$tool $args (${setting%:*} user): no line \"$want\" in:"$'\n'"$said"
  done
done
# The exchange log, which programs read, stays English under a Russian user.
if [ -n "${program[toran_gateway]}" ]; then
  says "${russian[@]}" -- toran_gateway "$site" --exchange-log "$WORK/exchange.log" --seconds 1 >/dev/null
  grep -qF "line tcp 127.0.0.1:1  event | cannot connect: Connection refused (system error 111); trying again every 3000 ms" \
    "$WORK/exchange.log" || fail "the gateway's exchange log under a Russian user:"$'\n'"$(cat "$WORK/exchange.log")"
fi
# A Russian user who chose Russian on an English system.
said=$(says "${english[@]}" TORAN_LANGUAGE=ru -- toran_schedule moment +abc)
grep -qF "не число секунд" <<< "$said" || fail "TORAN_LANGUAGE=ru on an English system: $said"

[ "$failures" -eq 0 ] && echo "all language checks passed"
exit $((failures > 0))
