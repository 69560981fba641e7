#!/bin/sh
# Fails when a file under SRC includes what its layer may not reach:
#   - a system header (<...> that is not the C++ standard library's)
#     outside a host folder, SRC/host/NAME/: base/, listing/, the host's
#     portable part (SRC/host/ itself) and the program entry stay pure;
#   - a quoted header of another layer against the arrows
#     listing -> base <- host <- host/NAME: base/ includes only "base/...",
#     listing/ also "base/...", host/ "base/..." and its own, a host folder
#     "base/...", "host/..." and its own, never another host folder's;
#     the program entry anything but a host folder's header: it gets the
#     host through the factory header, host/host.h.
# Each offence is named on standard error as FILE: includes HEADER.
set -eu
src=${1:?usage: check_layers.sh SRC}
standard=" algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution expected filesystem format forward_list fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span spanstream sstream stack stacktrace stdexcept stop_token streambuf string string_view syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector version "

# The layer of a path below SRC, or of a quoted include: its folder, a host
# folder being host/NAME; "" for a file at the top (the program entry).
layer_of() {
  case "$1" in
    host/*/*) rest=${1#host/}; echo "host/${rest%%/*}" ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

bad=0
for file in $(find "$src" -type f \( -name '*.h' -o -name '*.cc' \) -print | sort); do
  relative=${file#"$src"/}
  layer=$(layer_of "$relative")
  case "$layer" in
    "") allowed=" base listing host " ;;
    base) allowed=" base " ;;
    listing | host) allowed=" base $layer " ;;
    host/*) allowed=" base host $layer " ;;
    *) allowed=" $layer " ;;
  esac
  case "$layer" in
    host/*) ;;
    *)
      for header in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$file"); do
        case "$standard" in
          *" $header "*) ;;
          *) echo "$file: includes <$header>, a system header outside a host folder" >&2; bad=1 ;;
        esac
      done
      ;;
  esac
  for header in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file"); do
    case "$header" in
      */*) target=$(layer_of "$header") ;;
      *) target=$layer ;;   # beside the including file
    esac
    case "$allowed" in
      *" $target "*) ;;
      *) echo "$file: includes \"$header\", which ${layer:-the program entry} may not reach" >&2; bad=1 ;;
    esac
  done
done
exit $bad
