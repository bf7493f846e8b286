#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "util/ByteReader.h"
#include "util/Status.h"

namespace vestrel::python {

namespace py = pybind11;

// Raised to Python as vestrel.Error, its text the reason the command line
// would print.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises a failed status as vestrel.Error, with Python's way round it where
// there is one.
inline void check(const Status& status) {
    if (status)
        return;
    if (status.remedy() == Remedy::kWithoutBackup)
        throw Error(status.message() + " (or pass backup=False)");
    if (status.remedy() == Remedy::kResize)
        throw Error(status.message() + " (or pass resize=True)");
    throw Error(status.message());
}

// A file system path given as str, bytes or os.PathLike, as the core takes
// it: bytes as they are, text in the file system's encoding.
std::string pathArgument(const py::handle& path);

// Whether value offers its bytes (bytes, bytearray, memoryview, an array).
bool isBytesLike(const py::handle& value);

// The contiguous bytes of a bytes-like value, held while the view lives.
class BytesView {
public:
    explicit BytesView(const py::handle& value);
    BytesView(const BytesView&) = delete;
    BytesView& operator=(const BytesView&) = delete;
    ~BytesView();

    ByteSpan span() const { return span_; }

private:
    Py_buffer buffer_{};
    ByteSpan span_;
};

// The bytes a script gives as a bytes-like value (viewed, not copied) or as
// the path of a file (read whole); typeError is raised for anything else.
class SourceBytes {
public:
    SourceBytes(const py::handle& source, const char* typeError);
    ByteSpan span() const { return view_ ? view_->span() : ByteSpan(file_); }

private:
    std::optional<BytesView> view_;
    std::vector<std::uint8_t> file_;
};

// Issues a Python UserWarning.
void warn(const std::string& message);

void defineGameFolder(py::module_& m);
void defineModel(py::module_& m);
void defineTextures(py::module_& m);
void defineMods(py::module_& m);

}  // namespace vestrel::python
