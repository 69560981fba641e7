#!/bin/sh
# Fails when a file under SRC includes what its layer may not reach:
#   - a system header (<...> that is not the C++ standard library's) outside
#     SRC/host;
#   - a quoted header of another layer against the arrows
#     listing -> base <- host: base/ includes only "base/...", listing/ and
#     host/ also "base/...", main.cc anything.
# Each offence is named on standard error as FILE: includes HEADER.
set -eu
src=${1:?usage: check_layers.sh SRC}
standard=" algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution expected filesystem format forward_list fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span spanstream sstream stack stacktrace stdexcept stop_token streambuf string string_view syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector version "
bad=0
for file in $(find "$src" -type f \( -name '*.h' -o -name '*.cc' \) -print | sort); do
  relative=${file#"$src"/}
  case "$relative" in
    */*) layer=${relative%%/*} ;;
    *) layer="" ;;   # the program entry, above the layers
  esac
  case "$layer" in
    "") allowed="" ;;
    base) allowed=" base " ;;
    host | listing) allowed=" base $layer " ;;
    *) allowed=" $layer " ;;
  esac
  if [ "$layer" != host ]; then
    for header in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$file"); do
      case "$standard" in
        *" $header "*) ;;
        *) echo "$file: includes <$header>, a system header outside src/host" >&2; bad=1 ;;
      esac
    done
  fi
  [ -n "$layer" ] || continue
  for header in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file"); do
    case "$header" in
      */*) target=${header%%/*} ;;
      *) target=$layer ;;   # beside the including file
    esac
    case "$allowed" in
      *" $target "*) ;;
      *) echo "$file: includes \"$header\", which $layer/ may not reach" >&2; bad=1 ;;
    esac
  done
done
exit $bad
