# bash completion for zizivudiz-cli                       -*- shell-script -*-
#
# Completes the commands, the options, the table and chart names, and file
# names by the extensions each argument takes (directories always, to walk
# into them). Needs nothing of the bash-completion package. The commands and
# options follow `zizivudiz-cli --help`; the test packaging/test_cli_manual
# compares them, and the tables and charts with the program's own.

_zizivudiz_cli_commands="text evaluate resave recompute export simulate chart report propose"

# The arguments of a command, one word per position, and its options with
# the kind of their values ("option:kind"). A kind is a list of extensions
# ("dod", "png|svg|pdf"), TABLE, CHART or NUMBER (nothing to offer: a
# number, or a word such as the journal's action).
_zizivudiz_cli_spec() {
    local exports="txt|csv|xls|xlsx|doc|html"
    args=() opts=()
    case $1 in
        text) args=("dod|ini") ;;
        evaluate) args=(dod) opts=(-o:dod) ;;
        resave) args=(dod dod) opts=(--journal:NUMBER) ;;
        recompute) args=(dod dod) ;;
        export) args=(dod TABLE "$exports") ;;
        simulate) args=(dod "$exports") opts=(--cycles:NUMBER) ;;
        chart) args=(dod CHART "png|svg|pdf") opts=(--element:NUMBER) ;;
        report) args=(dod pdf) ;;
        propose) args=(dod dod) opts=(--min-confidence:NUMBER --cycles:NUMBER) ;;
        *) return 1 ;;
    esac
}

# The tables of a study document and the charts, as the definition file and
# the program name them.
_zizivudiz_cli_tables="ZEMKZT00 ZEMKZT10 ZEMKZT11 ZEMKZT20 ZEMKZT50 ZEMKZT60 ZEMKZTPO ZEMKZTWS
ZEMKSV02 ZEMKSV12 ZEMKSVI0 ZEMKSVI1 ZEMKSVI2"
_zizivudiz_cli_charts="ChartWS ChartZart ChartWSOpt ChartFKOpt ChartIKOpt ChartGWSOpt ChartGFKOpt
ChartGIKOpt"

# Offers what a kind of value takes for the word $cur.
_zizivudiz_cli_value() {
    local kind=$1 f ext
    case $kind in
        NUMBER) ;;
        TABLE) mapfile -t COMPREPLY < <(compgen -W "$_zizivudiz_cli_tables" -- "$cur") ;;
        CHART) mapfile -t COMPREPLY < <(compgen -W "$_zizivudiz_cli_charts" -- "$cur") ;;
        DIR)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            ;;
        *)
            # Directories, and files whose extension (in any case) is one of
            # the kind's.
            compopt -o filenames 2>/dev/null
            while IFS= read -r f; do
                ext=${f##*.}
                if [[ -d $f ]] || [[ $f == *.* && "|$kind|" == *"|${ext,,}|"* ]]; then
                    COMPREPLY+=("$f")
                fi
            done < <(compgen -f -- "$cur")
            ;;
    esac
}

_zizivudiz_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local first=1 args opts o j n word
    COMPREPLY=()

    # zizivudiz-cli [--home DIR] COMMAND ARGS...
    if [[ ${COMP_WORDS[1]} == --home ]]; then
        if ((COMP_CWORD == 2)); then
            _zizivudiz_cli_value DIR
            return
        fi
        first=3
    fi
    if ((COMP_CWORD == first)); then
        if [[ $cur == -* ]]; then
            local global="--help -h"
            ((first == 1)) && global="--home $global"
            mapfile -t COMPREPLY < <(compgen -W "$global" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "$_zizivudiz_cli_commands" -- "$cur")
        fi
        return
    fi
    _zizivudiz_cli_spec "${COMP_WORDS[first]}" || return

    # The value of an option.
    for o in "${opts[@]}"; do
        if [[ $prev == "${o%%:*}" ]]; then
            _zizivudiz_cli_value "${o#*:}"
            return
        fi
    done

    # Which argument this is: the words since the command, without the
    # options and their values. Options already given are not offered again.
    local unused=" ${opts[*]%%:*} "
    n=0
    for ((j = first + 1; j < COMP_CWORD; j++)); do
        word=${COMP_WORDS[j]}
        if [[ $unused == *" $word "* ]]; then
            unused=${unused/" $word "/ }
            ((j++))
        else
            ((n++))
        fi
    done
    if [[ $cur == -* ]] || ((n >= ${#args[@]})); then
        mapfile -t COMPREPLY < <(compgen -W "$unused" -- "$cur")
        return
    fi
    _zizivudiz_cli_value "${args[n]}"
}
complete -F _zizivudiz_cli zizivudiz-cli
