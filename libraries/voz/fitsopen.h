#pragma once
// CFITSIO opened on a file the program names: the file must be a regular file, checked
// without waiting, before CFITSIO's own open sees it (a FIFO would hold that open until a
// writer comes, a device such as /dev/zero would be read without end). CFITSIO then opens
// the very file checked, through the checking descriptor's /proc entry, so that nothing put
// in its place meanwhile reaches it.
#include <fitsio.h>

#include <string>

namespace voz {

// fits_open_diskfile on `path` (READONLY or READWRITE): 0, or a CFITSIO status
// (FILE_NOT_OPENED for a missing file or anything but a regular file); `f` is set on 0.
int OpenFitsDiskFile(fitsfile **f, const std::string &path, int mode);

} // namespace voz
