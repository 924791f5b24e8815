// The ruxmenu program: the platform first, then the program entry, which ends the process.
#include "console/console.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
    if (answer_information_request(argc, argv)) return 0;
    platform_start(argc, argv);
    program_entry(argc, argv);
}
