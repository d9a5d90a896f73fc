#pragma once

#include "cli/cli.h"

namespace mosavo {

/// `mosavo-cli picks INDEX.csv CODE...` as a function, `argv` starting with "picks": prints the
/// path of each code's photograph, one a line, in the order given, and copies them or writes
/// marks into their XMP sidecars as its options say. Every code and every copy and sidecar is
/// checked before anything is written. Gives the exit status: 0 done, 1 a copy or sidecar could
/// not be written, 2 a usage error or a failed check (nothing written then).
int picks_main(int argc, char** argv, CliStreams streams);

}  // namespace mosavo
