# bash completion for velmora-rename                             -*- shell-script -*-

_velmora_rename()
{
    local cur prev words cword split
    _init_completion -s || return

    # What follows an option that takes a value: a file, a word of a fixed set, or free text.
    case $prev in
        --files-from | --journal)
            _filedir
            return
            ;;
        --into)
            _filedir -d
            return
            ;;
        --on-collision)
            COMPREPLY=($(compgen -W "keep suffix" -- "$cur"))
            return
            ;;
        --pattern | --extensions | --sidecars | --at)
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        local options="--created --modified --taken --pattern= --extensions= --sidecars= -p --pair --into= --mkdir --copy --dry-run
            --on-collision= --journal= --no-journal --undo --files-from= --null -r --recursive
            --at= -h --help --version"
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    _filedir
} &&
    complete -F _velmora_rename velmora-rename

# ex: filetype=sh
