#include "support/recording_console_link.h"
