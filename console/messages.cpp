// Our own messages in the user's language.
#include "console/console.h"

const char* own_text(const char* english) {
    return english;
}
