// The ruxmenu program: the platform first, then the program entry, which ends the process.
#include "console/console.h"
#include "startup/check.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
    if (answer_information_request(argc, argv)) return 0;
    int checked = answer_check_request(argc, argv);
    if (checked >= 0) return checked;
    int answer = answer_wrapper_question(argc, argv);
    if (answer >= 0) return answer;
    platform_start(argc, argv);
    program_entry(argc, argv);
}
