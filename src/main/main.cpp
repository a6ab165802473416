// Program entry: start-up brings the shell up with the UI and the port layer
// as far as they exist (no menus, a blank port) and hands it to the runtime,
// which runs the program until it is asked to quit.
#include "shell/startup.h"

int main(int argc, char** argv) {
    tollan64::end_program(tollan64::run_program(argc, argv, tollan64::project_version_text, vantor::start_runtime,
                                                tollan64::default_shell_services()));
}
