// Program entry: start-up brings the shell up and hands it to the runtime,
// which runs the program until it is asked to quit.
#include "shell/startup.h"

int main(int argc, char** argv) {
    return tollan64::run_program(argc, argv, tollan64::project_version_text, vantor::start_runtime);
}
