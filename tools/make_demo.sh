#!/bin/sh
# Builds the demo directory: archives of the three kinds whose descriptions
# carry code page 437 box-drawing art, one without a description and one whose
# name needs quoting for the shell. Usage: make_demo.sh DIR MAKE_RAR
# Rebuilt from scratch each time, so a listabbs.txt of an earlier run goes too.
set -eu
dir=$1
make_rar=$2
work=$dir.work
rm -rf "$dir" "$work"
mkdir -p "$dir" "$work"
export TZ=UTC

# Bytes of code page 437: 0xC9 0xCD 0xBB 0xBA 0xC8 0xBC draw a double box,
# 0xDA 0xC4 0xBF 0xB3 0xC0 0xD9 a single one, 0xB0-0xB2 shades, 0xA2 is o acute,
# 0xA4 n tilde, 0x82 e acute, 0xA0 a acute.
box_top='\311\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\273'
box_end='\310\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\274'

printf "$box_top\r\n\272    Galaxia 2000    \272\r\n\272   Juego de naves   \272\r\n$box_end\r\nMatamarcianos para dos jugadores.\r\nRequiere VGA.\r\n" >"$work/galaxia.diz"
printf '\332\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\277\r\n\263 Utilidades BBS \263\r\n\300\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\331\r\nCompresor, lector de mensajes y\r\nm\240s herramientas para el sysop.\r\n' >"$work/utiles.diz"
printf '\260\261\262 M\243sica MOD \262\261\260\r\nCanciones de la demoscene espa\244ola,\r\nselecci\242n de 1994.\r\n' >"$work/musica.diz"
printf '\337\337\337\337\337\337\337\337\337\337\r\n  Textos y poes\241a\r\n\334\334\334\334\334\334\334\334\334\334\r\nRevista electr\242nica n\243mero 7.\r\n' >"$work/textos.diz"
printf '\311\315\315\315\273 Ca\244\242n & Cia \311\315\315\315\273\r\nEl juego del a\244o, edici\242n especial.\r\n' >"$work/canon.diz"
printf 'Documento de prueba sin descripcion.\r\n' >"$work/leeme.txt"
printf 'Programa de ejemplo.\r\n' >"$work/prog.txt"

# zip: FILE_ID.DIZ at the top level, in upper case, as PKZIP stored it.
mkdir "$work/z1" && cp "$work/galaxia.diz" "$work/z1/FILE_ID.DIZ" && cp "$work/prog.txt" "$work/z1/GALAXIA.EXE"
(cd "$work/z1" && zip -q -X "$dir/GALAXIA.ZIP" FILE_ID.DIZ GALAXIA.EXE)

# zip without a description.
(cd "$work" && zip -q -X "$dir/SINDESC.ZIP" leeme.txt)

# zip whose name holds a blank and an ampersand.
mkdir "$work/z2" && cp "$work/canon.diz" "$work/z2/file_id.diz" && cp "$work/prog.txt" "$work/z2/canon.exe"
(cd "$work/z2" && zip -q -X "$dir/Canon & Cia.zip" canon.exe file_id.diz)

# arj, the description in lower case.
mkdir "$work/a1" && cp "$work/utiles.diz" "$work/a1/file_id.diz" && cp "$work/prog.txt" "$work/a1/utiles.com"
(cd "$work/a1" && arj a -+ -y -i "$dir/UTILES.ARJ" utiles.com file_id.diz >/dev/null </dev/null)

# RAR 4.x with the description inside a folder, RAR 5 with mixed case.
"$make_rar" 4 "$dir/MUSICA.RAR" MUSICA/File_Id.Diz "$work/musica.diz" MUSICA/LEEME.TXT "$work/leeme.txt"
"$make_rar" 5 "$dir/TEXTOS.RAR" File_Id.Diz "$work/textos.diz" TEXTOS.TXT "$work/leeme.txt"

# Not an archive: never listed.
cp "$work/leeme.txt" "$dir/LEEME.TXT"

rm -rf "$work"
: >"$dir/.made"
echo "Demo: type this path at the prompt: $dir"
