#!/bin/sh
# The bare loop: in the directory DIR, the list command, then for each name
# of the list file the same extractor command line that Rotulix starts for
# it, and nothing else: no description read, no listing line, no deletion.
# Each line goes through its own `sh -c` (b), or, with --direct, the loop
# starts the extractor itself with the line's words, no shell between (c).
# Run it with the PATH that Rotulix gives its shell (its extractor directory
# first). The names are taken as the benchmark makes them: made only of
# characters the shell takes literally, so each goes into the command line
# unchanged, as Rotulix puts it.
#
#   bare_loop.sh [--direct] DIR
set -u
direct=false
if [ "$1" = --direct ]; then
  direct=true
  shift
fi
cd "$1" || exit 1
sh -c "listazip.bat"
exec 3<listazip.dat || exit 1
cr=$(printf '\r')
# The type tag: the three characters after the first dot, any case; a name
# without a dot gives its own first three.
while IFS= read -r name <&3 || [ -n "$name" ]; do
  name=${name%"$cr"}
  case $name in
    *.*) tail=${name#*.} ;;
    *) tail=$name ;;
  esac
  if $direct; then
    case $tail in
      [Zz][Ii][Pp]*) pkunzip "$name" file_id.diz ;;
      [Rr][Aa][Rr]*) unrar x "$name" file_id.diz ;;
      [Aa][Rr][Jj]*) arj e "$name" file_id.diz ;;
    esac
  else
    case $tail in
      [Zz][Ii][Pp]*) sh -c "pkunzip $name file_id.diz" ;;
      [Rr][Aa][Rr]*) sh -c "unrar x $name file_id.diz" ;;
      [Aa][Rr][Jj]*) sh -c "arj e $name file_id.diz" ;;
    esac
  fi
done
exit 0
