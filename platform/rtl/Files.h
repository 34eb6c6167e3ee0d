#pragma once
// Files that appear under their final name only when complete: the bytes go
// into a temporary file beside the target (same folder, so the same file
// system), which takes the final name by a rename once written and closed.
#include <string>

#include "platform/rtl/SysUtils.h"

namespace rtl {

// A file that could not be made or written. The message names the file and
// the reason; Error() is the errno of the call that failed.
class EFileError : public Exception {
public:
    EFileError(const std::string& message, int error) : Exception(message), error_(error) {}
    int Error() const { return error_; }

private:
    int error_;
};

// A new empty file beside path, named path + ".XXXXXX", with mode less the
// umask (mkstemp alone makes it private). Returns its name. Raises EFileError
// "Não foi possível criar o arquivo PATH: REASON".
std::string CreateFileBeside(const std::string& path, unsigned mode = 0666);

// Writes bytes into a new file beside path (as CreateFileBeside): all of
// them, flushed to the disk when durable, closed with the close's own error
// checked. Returns the file's name. On failure the file is removed and
// EFileError raised ("Não foi possível gravar o arquivo PATH: REASON").
std::string WriteFileBeside(const std::string& path, const std::string& bytes, unsigned mode = 0666,
                            bool durable = true);

// Renames tmp to path, replacing what was there. On failure removes tmp and
// raises EFileError "Não foi possível gravar o arquivo PATH: REASON".
void RenameOver(const std::string& tmp, const std::string& path);

// WriteFileBeside, then RenameOver: path shows either its old content or the
// new one whole, never a part.
void WriteFileAtomic(const std::string& path, const std::string& bytes, unsigned mode = 0666);

}  // namespace rtl
