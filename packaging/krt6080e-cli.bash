# bash completion for krt6080e-cli.
# The commands, their words (read temps|ntc|...) and options are read from the program's own
# --help and COMMAND --help, once per shell; the COM numbers from `krt6080e-cli ports`, each time,
# since adapters come and go. Nothing here is a copy of the command table that could drift from it.

declare -gA _krt6080e_cli_cache

# The help of the program ($1), or of one of its commands ($2), cached.
_krt6080e_cli_help() {
    local key="help:$1:$2"
    if [[ ! -v _krt6080e_cli_cache[$key] ]]; then
        _krt6080e_cli_cache[$key]=$("$1" ${2:+"$2"} --help 2>/dev/null)
    fi
    printf '%s\n' "${_krt6080e_cli_cache[$key]}"
}

# The commands: the first word of an indented help line or a word after a lone "|", kept when the
# program gives it a help of its own (so "bvalues" in "read offsets | bvalues" is left out).
_krt6080e_cli_commands() {
    local key="commands:$1" word list=
    if [[ ! -v _krt6080e_cli_cache[$key] ]]; then
        for word in $(_krt6080e_cli_help "$1" | awk '
            /^[ \t]+[a-z]/ { print $1 }
            { for (i = 2; i <= NF; i++) if ($(i - 1) == "|") print $i }' |
            grep -E '^[a-z][a-z0-9-]*$' | sort -u); do
            [[ $word == "${1##*/}" ]] && continue
            "$1" "$word" --help >/dev/null 2>&1 && list+="$word "
        done
        _krt6080e_cli_cache[$key]=$list
    fi
    printf '%s\n' "${_krt6080e_cli_cache[$key]}"
}

# Every --option a help names.
_krt6080e_cli_options() {
    _krt6080e_cli_help "$1" "$2" | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u
}

# The words of a command from its usage lines (those naming the program): the word after the
# command, split at "|", and each word after a lone "|" ("set station N | baud RATE").
_krt6080e_cli_words() {
    _krt6080e_cli_help "$1" "$2" | awk -v program="${1##*/}" -v command="$2" '
        function take(token,   parts, n, k) {
            n = split(token, parts, "|")
            for (k = 1; k <= n; k++) if (parts[k] ~ /^[a-z][a-z0-9-]*$/) print parts[k]
        }
        {
            named = 0
            for (i = 1; i < NF; i++) {
                if ($i ~ ("(^|/)" program "$")) named = 1
                if (named && $i == command) {
                    take($(i + 1))
                    for (j = i + 2; j <= NF; j++) if ($(j - 1) == "|") take($j)
                    break
                }
            }
        }' | sort -u
}

# The COM numbers of the map, as the program lists them.
_krt6080e_cli_ports() {
    KRT6080E_CONNECT_TIMEOUT=${KRT6080E_CONNECT_TIMEOUT:-300} "$1" ports 2>/dev/null |
        awk '$1 ~ /^COM[0-9]+$/ { print $1 }'
}

_krt6080e_cli() {
    local cur prev words cword
    _init_completion || return
    local program=${words[0]} command= i
    local commands
    commands=$(_krt6080e_cli_commands "$program")
    for ((i = 1; i < cword; i++)); do
        if [[ " $commands " == *" ${words[i]} "* ]]; then
            command=${words[i]}
            break
        fi
    done

    case $prev in
    --port)
        COMPREPLY=($(compgen -W "$(_krt6080e_cli_ports "$program")" -- "$cur"))
        return ;;
    --ports)
        COMPREPLY=($(compgen -W "$(_krt6080e_cli_ports "$program" | sed 's/^COM//')" -- "$cur"))
        return ;;
    --lang)
        COMPREPLY=($(compgen -W "zh en" -- "$cur"))
        return ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_krt6080e_cli_options "$program") ${command:+$(_krt6080e_cli_options "$program" "$command")}" -- "$cur"))
    elif [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    elif [[ $prev == "$command" ]] && local list && list=$(_krt6080e_cli_words "$program" "$command") && [[ -n $list ]]; then
        COMPREPLY=($(compgen -W "$list" -- "$cur"))
    else
        _filedir
    fi
}
complete -F _krt6080e_cli krt6080e-cli
