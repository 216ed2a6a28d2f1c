// The client's words on standard error, each written after what standard
// output still holds, so that the two keep their order; and its way out.

#include "term/report.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "term/output.h"
#include "term/write.h"

void report_error(const char* line) {
  output_flush();
  write_error_line(line);
}

void report_reason(const char* what, const char* reason) {
  output_flush();
  write_error_reason(what, reason);
}

void report_failure(const char* what) {
  report_reason(what, strerror(errno));
}

void exit_client(ExitStatus status) {
  output_flush();
  exit(status);
}
