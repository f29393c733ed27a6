# fish completion for velmora-rename

# Files by default; an option that takes a value says what it is: a file (-F), a word of a
# fixed set (-x -a '...'), or free text (-x).
complete -c velmora-rename -l created -d 'Name after the creation (birth) stamp'
complete -c velmora-rename -l modified -d 'Name after the last-write stamp (the default)'
complete -c velmora-rename -l taken -d 'Name after the date the photo was taken (metadata, Takeout JSON, name)'
complete -c velmora-rename -l date-from -x -a 'metadata takeout name modified created metadata,takeout,name metadata,takeout,name,modified' -d 'Where each date comes from, in order'
complete -c velmora-rename -l shift -x -d 'Move every date by [+|-][D ]hh:mm[:ss]'
complete -c velmora-rename -l pattern -x -d 'The date-time pattern (default yyyymmddhhnnss)'
complete -c velmora-rename -l extensions -x -a 'media\t"JPG JPEG HEIC HEIF AVIF PNG TIF TIFF WEBP DNG CR2 CR3 NEF NRW ARW RAF ORF RW2 PEF SRW MOV MP4 M4V 3GP MKV WEBM AVI MTS M2TS, in any case"' -d 'The extensions to rename, comma-separated (default bmp,jpg,png; media with --taken)'
complete -c velmora-rename -l sidecars -x -d 'The extensions of the sidecars that follow their file'
complete -c velmora-rename -s p -l pair -d 'Files of a folder that share a stem take one name'
complete -c velmora-rename -l into -x -a '(__fish_complete_directories)' -d 'Put the new names below another folder'
complete -c velmora-rename -l into-pictures -d "Put the new names below the desktop's pictures folder"
complete -c velmora-rename -l mkdir -d 'Make the folders a new name leads into'
complete -c velmora-rename -l copy -d 'Copy each file to its new name instead of moving it'
complete -c velmora-rename -l dry-run -d 'Show what would be renamed and change nothing'
complete -c velmora-rename -l on-collision -x -a 'keep suffix' -d 'What becomes of a file whose new name is taken'
complete -c velmora-rename -l journal -r -F -d 'Keep the journal in FILE'
complete -c velmora-rename -l no-journal -d 'Record nothing of this run'
complete -c velmora-rename -l undo -d 'Move the files of the last run back'
complete -c velmora-rename -l files-from -r -F -d 'Also take the paths listed in FILE (- for standard input)'
complete -c velmora-rename -l null -d 'The lists of --files-from end each path with a NUL byte'
complete -c velmora-rename -s r -l recursive -d 'Walk the folders given, depth first'
complete -c velmora-rename -l notify -d 'Also show the outcome in a desktop notification'
complete -c velmora-rename -l at -x -d 'Print what the pattern makes of a local date-time, and exit'
complete -c velmora-rename -s h -l help -d 'Show the help and exit'
complete -c velmora-rename -l version -d 'Show the version and exit'
