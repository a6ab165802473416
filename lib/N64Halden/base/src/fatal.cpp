/*
 * Both exits end the process through the host's quick exit; fatal_exit first names the calling
 * place on stderr.
 */
#include "halden/fatal.h"

#include <cstdio>

#include "hostos/process.h"

namespace vantor {

void fatal_exit(const char* file, int line, const char* function, int status) {
    std::fprintf(stderr, "Exiting with exit status '%i'. Function %s, at file %s:%i\n", status, function, file, line);
    hostos::quick_exit(status);
}

void fatal_end(int status) {
    hostos::quick_exit(status);
}

}  // namespace vantor
