#!/usr/bin/env bash
# The bash completion of tarn-frame: sourced as bash-completion loads it, it completes
# commands, options, the words options take, COM port names and frame files, and it knows
# every command and option that tarn-frame --help lists.
# Usage: completion_test.sh COMPLETION_FILE TARN_FRAME
set -uo pipefail
COMPLETION=$1
TARN_FRAME=$(realpath "$2")
failures=0

# shellcheck source=/dev/null
source "$COMPLETION"
if [[ $(complete -p tarn-frame 2>/dev/null) != "complete -F _tarn_frame tarn-frame" ]]; then
    echo "FAIL: sourcing $COMPLETION does not register the completion of tarn-frame"
    exit 1
fi

# What TAB offers after LINE (a trailing space starts a new word), sorted, on one line.
offered() {
    local line=$1
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _tarn_frame 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {  # LINE EXPECTED
    local got
    got=$(offered "$1")
    if [[ $got != "$2" ]]; then
        echo "FAIL: '$1' offers '$got', expected '$2'"
        failures=$((failures + 1))
    fi
}

expect "tarn-frame wr" "write"
expect "tarn-frame --v" "--version"
expect "tarn-frame mode " "read write"
expect "tarn-frame write x.frm --what " "all basic frames"
expect "tarn-frame info --slot 2 --what " "library os"
expect "tarn-frame read x.frm --side " "232 422"
expect "tarn-frame run --cpu " "A B single"
expect "tarn-frame stop --port COM" "COM1 COM2 COM3 COM4"
expect "tarn-frame mode write --rs422 " "dedicated library user"
expect "tarn-frame mode write --rs232 t" "tolvan"
expect "tarn-frame mode read --location " "local remote"
expect "tarn-frame mode write --operation " "interlock standalone"
expect "tarn-frame new x.frm --com " "1 2 3 4"
expect "tarn-frame new x.frm --port " "COM1 COM2 COM3 COM4"
expect "tarn-frame new x.frm --p" "--port"
expect "tarn-frame write x.frm --slot 5" "5 50 51 52 53 54 55"
expect "tarn-frame ports --set " "COM1 COM2 COM3 COM4"
expect "tarn-frame ports --unset COM4" "COM4"
expect "tarn-frame ports --set COM1 /dev/nul" "/dev/null"
expect "tarn-frame run --device /dev/nul" "/dev/null"
expect "tarn-frame mode write --sl" "--slot"
expect "tarn-frame monitor " "receive send"
expect "tarn-frame monitor receive --side " "232 422"
expect "tarn-frame monitor send --baud " "19200 38400 9600"
expect "tarn-frame monitor send --data " "7 8"
expect "tarn-frame monitor send --parity " "even none odd"
expect "tarn-frame monitor send --stop " "1 2"
expect "tarn-frame monitor send --format " "ascii hex"
expect "tarn-frame monitor send --save-format " "csv hexdump pcap raw"
expect "tarn-frame dec" "decode"
expect "tarn-frame decode x.bin --format " "csv json text"
expect "tarn-frame monitor receive --format " "ascii hex"
expect "tarn-frame monitor send --dec" "--decode"
expect "tarn-frame monitor send --sil" "--silence"
expect "tarn-frame monitor receive --sil" "--silence"
expect "tarn-frame dissector x.frm --o" "--output"

# Files: frame files and folders for FILE, library files for flash, JSON for import.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir plant
touch a.frm B.FRM notes.txt data.json image.lib
expect "tarn-frame show " "B.FRM a.frm plant"
expect "tarn-frame write p" "plant"
expect "tarn-frame flash " "image.lib plant"
expect "tarn-frame import " "data.json plant"
expect "tarn-frame monitor send --frames " "B.FRM a.frm plant"

# Every command and option of the help is offered.
help=$("$TARN_FRAME" --help)
commands=$(sed -n '/^Subcommands:/,/^$/p' <<<"$help" | grep -E '^  [a-z]' | awk '{print $1}' |
    sort | tr '\n' ' ' | sed 's/ $//')
expect "tarn-frame " "$commands"
options_of() {
    grep -E '^  +-' | sed -E 's/^ +//; s/  .*$//' | tr ',' '\n' | sed -E 's/^ +//; s/[ {=<].*$//' |
        grep -E '^--?[A-Za-z0-9]' | sort -u | tr '\n' ' ' | sed 's/ $//'
}
for command in $commands; do
    sub_help=$("$TARN_FRAME" "$command" --help)
    subs=$(sed -n '/^Subcommands:/,/^$/p' <<<"$sub_help" | grep -E '^  [a-z]' | awk '{print $1}')
    if [[ -n $subs ]]; then
        for sub in $subs; do
            expect "tarn-frame $command $sub -" \
                "$(options_of <<<"$("$TARN_FRAME" "$command" "$sub" --help)")"
        done
    else
        expect "tarn-frame $command -" "$(options_of <<<"$sub_help")"
    fi
done

if ((failures > 0)); then
    echo "$failures completions wrong"
    exit 1
fi
echo "The completion of tarn-frame offers what was expected."
