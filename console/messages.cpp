// Our own messages in the user's language: the platform's catalog gives them.
#include "console/console.h"

const char* own_text(const char* english) { return platform_translation(english, TEXT_FOR_SCREEN); }

const char* own_text_in_locale(const char* english) {
    return platform_translation(english, TEXT_FOR_STREAM);
}
