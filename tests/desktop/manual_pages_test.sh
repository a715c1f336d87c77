#!/usr/bin/env bash
# Every command and option a program's --help lists appears in its manual page, in bold as
# the page names its commands and options.
# Usage: manual_pages_test.sh MAN_DIR TARN_FRAME TARN_SIM TARN_FRAME_EDITOR
set -uo pipefail
MAN_DIR=$1
TARN_FRAME=$2
TARN_SIM=$3
TARN_EDITOR=$4
failures=0

# The page as roff, with \- read as -.
page() {
    gzip -dc "$MAN_DIR/$1.1.gz" | sed 's/\\-/-/g'
}

# Options of a CLI11 or QCommandLineParser help: the first column of lines starting with
# "-" after the indentation, split at commas, without value names or defaults.
options_of() {
    grep -E '^  +-' | sed -E 's/^ +//; s/  .*$//' | tr ',' '\n' | sed -E 's/^ +//; s/[ {=<].*$//' |
        grep -E '^--?[A-Za-z0-9]' | sort -u
}

# Commands of a CLI11 help: the names listed under "Subcommands:".
commands_of() {
    sed -n '/^Subcommands:/,/^$/p' | grep -E '^  [a-z]' | awk '{print $1}'
}

# The pages' texts, read once each: a match in the shell, not a grep per word.
declare -A page_texts
expect_bold() {  # PAGE_TEXT_FILE PROGRAM WORD WHAT
    [[ -v page_texts[$1] ]] || page_texts[$1]=$(<"$1")
    if [[ ${page_texts[$1]} != *"\\fB$3\\fR"* ]]; then
        echo "FAIL: $2(1) does not name $4 $3"
        failures=$((failures + 1))
    fi
}

check_program() {  # NAME PAGE_TEXT_FILE HELP_TEXT
    local name=$1 text=$2 help=$3 option
    local count=0
    while read -r option; do
        expect_bold "$text" "$name" "$option" "the option"
        count=$((count + 1))
    done < <(options_of <<<"$help")
    if ((count == 0)); then
        echo "FAIL: no options found in $name --help"
        failures=$((failures + 1))
    fi
}

# The options of a help, one line per option with its other spellings ("-o --output").
option_groups_of() {
    grep -E '^  +-' | sed -E 's/^ +//; s/[ ={].*$//' | tr ',' ' '
}

# A command's entry in the page: its synopsis (the lines from the one that starts with HEAD,
# where an entry may start, to the indented description) and its description.
entry_of() {  # PAGE_TEXT_FILE HEAD
    HEAD=$2 awk '
        inside { print; if ($0 == ".RE") inside = 0; next }
        (prev == ".P" || prev == ".RE" || prev == ".br") &&
            (index($0, ENVIRON["HEAD"] " ") == 1 || index($0, ENVIRON["HEAD"] ":") == 1 ||
             $0 == ENVIRON["HEAD"]) { inside = 1; print }
        { prev = $0 }' "$1"
}

# Every option of a command's help is named in the command's own entry, where a reader of
# that entry looks for it; the link options every online command takes are described once,
# under OPTIONS.
link_options=" --port --device --com1 --com2 --com3 --com4 --cpu -y --yes -h --help "
check_entry() {  # PAGE_TEXT_FILE COMMAND HELP_TEXT
    local entry group option named
    entry=$(entry_of "$1" "\\fB$2\\fR")
    if [[ -z $entry ]]; then
        echo "FAIL: tarn-frame(1) has no entry for the command $2"
        failures=$((failures + 1))
        return
    fi
    if grep -qF '\fICAPTURE OPTIONS\fR' <<<"$entry"; then
        entry+=$'\n'$(entry_of "$1" '\fICAPTURE OPTIONS\fR')
    fi
    while read -r group; do
        named=no
        for option in $group; do
            if [[ $link_options == *" $option "* || $entry == *"\\fB$option\\fR"* ]]; then
                named=yes
            fi
        done
        if [[ $named == no ]]; then
            echo "FAIL: the entry of $2 in tarn-frame(1) does not name its option $group"
            failures=$((failures + 1))
        fi
    done < <(option_groups_of <<<"$3")
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# tarn-frame: the tool's own options, every command and its options, and the commands of
# commands (mode read, mode write).
page tarn-frame >"$work/tarn-frame"
top=$("$TARN_FRAME" --help)
check_program tarn-frame "$work/tarn-frame" "$top"
commands=$(commands_of <<<"$top")
[[ -n $commands ]] || { echo "FAIL: no commands found in tarn-frame --help"; failures=$((failures + 1)); }
for command in $commands; do
    expect_bold "$work/tarn-frame" tarn-frame "$command" "the command"
    help=$("$TARN_FRAME" "$command" --help)
    check_program "tarn-frame $command" "$work/tarn-frame" "$help"
    subs=$(commands_of <<<"$help")
    [[ -n $subs ]] || check_entry "$work/tarn-frame" "$command" "$help"
    for sub in $subs; do
        expect_bold "$work/tarn-frame" tarn-frame "$command $sub" "the command"
        sub_help=$("$TARN_FRAME" "$command" "$sub" --help)
        check_program "tarn-frame $command $sub" "$work/tarn-frame" "$sub_help"
        check_entry "$work/tarn-frame" "$command $sub" "$sub_help"
    done
done

page tarn-sim >"$work/tarn-sim"
check_program tarn-sim "$work/tarn-sim" "$("$TARN_SIM" --help)"

page tarn-frame-editor >"$work/tarn-frame-editor"
check_program tarn-frame-editor "$work/tarn-frame-editor" "$("$TARN_EDITOR" --help)"

# Each page carries its own name and section.
for p in tarn-frame tarn-sim tarn-frame-editor; do
    if ! grep -qE "^\\.TH \"?$p\"? \"?1\"?" "$work/$p"; then
        echo "FAIL: $p.1.gz is not the page $p(1)"
        failures=$((failures + 1))
    fi
done

if ((failures > 0)); then
    echo "$failures missing from the manual pages"
    exit 1
fi
echo "The manual pages name every command and option of the programs' help."
