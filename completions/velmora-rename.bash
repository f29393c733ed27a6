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
        --extensions)
            # The word for every picture and video extension the date readers know, in any
            # case: JPG JPEG HEIC HEIF AVIF PNG TIF TIFF WEBP DNG CR2 CR3 NEF NRW ARW RAF ORF RW2
            # PEF SRW MOV MP4 M4V 3GP MKV WEBM AVI MTS M2TS.
            COMPREPLY=($(compgen -W "media" -- "$cur"))
            return
            ;;
        --date-from)
            # The sources, one after another: the words already written, then the next.
            local sources="metadata takeout name modified created" done=${cur%"${cur##*,}"}
            COMPREPLY=($(compgen -P "$done" -W "$sources" -- "${cur##*,}"))
            compopt -o nospace
            return
            ;;
        --pattern | --sidecars | --at | --shift)
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        local options="--created --modified --taken --date-from= --shift= --pattern= --extensions= --sidecars= -p --pair --into= --into-pictures --mkdir --copy --dry-run
            --on-collision= --journal= --no-journal --undo --files-from= --null -r --recursive
            --notify --progress --no-progress --at= -h --help --version"
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    _filedir
} &&
    complete -F _velmora_rename velmora-rename

# ex: filetype=sh
