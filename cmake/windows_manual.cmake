# cmake -DIN=tools/windows/rotulix.txt -DOUT=... -DVERSION=1.0 -P windows_manual.cmake
# The manual of the Windows release: the text with its version filled in
# and CR LF line ends, as Notepad and TYPE show it.
file(READ ${IN} _text)
string(REPLACE "@VERSION@" "${VERSION}" _text "${_text}")
string(REPLACE "\r\n" "\n" _text "${_text}")
string(REPLACE "\n" "\r\n" _text "${_text}")
file(WRITE ${OUT} "${_text}")
