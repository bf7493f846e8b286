// The Python module vestrel: the core's archives, models and textures for
// scripts.
#include <pybind11/pybind11.h>

#include "python/Binding.h"
#include "util/WholeFile.h"

namespace vestrel::python {

// Goes through os.fspath, so str, bytes and os.PathLike objects are taken and others raise
// Python's TypeError. Bytes come back unchanged, text in the file system's encoding.
std::string pathArgument(const py::handle& path) {
    py::object fspath = py::module_::import("os").attr("fspath");
    py::object given = fspath(path);
    if (py::isinstance<py::bytes>(given))
        return given.cast<std::string>();
    // PyUnicode_EncodeFSDefault returns a new reference, which reinterpret_steal takes over; null
    // means the text could not be encoded and a Python error is set.
    py::object encoded = py::reinterpret_steal<py::object>(PyUnicode_EncodeFSDefault(given.ptr()));
    if (!encoded)
        throw py::error_already_set();
    return encoded.cast<std::string>();
}

bool isBytesLike(const py::handle& value) {
    return PyObject_CheckBuffer(value.ptr()) != 0;
}

BytesView::BytesView(const py::handle& value) {
    // The flag makes an object with gaps between its items refuse, so buf and len alone describe
    // the bytes. After a throw here the destructor does not run, and no buffer is held.
    if (PyObject_GetBuffer(value.ptr(), &buffer_, PyBUF_C_CONTIGUOUS) != 0)
        throw py::error_already_set();
    span_ = ByteSpan(static_cast<const std::uint8_t*>(buffer_.buf), std::size_t(buffer_.len));
}

SourceBytes::SourceBytes(const py::handle& source, const char* typeError) {
    // Tested first, so a bytes object is taken as a file's content and not as a path, although
    // pathArgument would accept it.
    if (isBytesLike(source)) {
        view_.emplace(source);
        return;
    }
    if (!py::isinstance<py::str>(source) && !py::hasattr(source, "__fspath__"))
        throw py::type_error(typeError);
    const std::string path = pathArgument(source);
    if (!readWholeFile(path, file_))
        throw Error(path + ": cannot read the file");
}

BytesView::~BytesView() {
    // Until this release a bytearray, for one, refuses to be resized, which keeps the span valid.
    PyBuffer_Release(&buffer_);
}

void warn(const std::string& message) {
    // A script's filter can turn warnings into exceptions; the call then returns nonzero with the
    // error set, which has to travel on as a C++ throw.
    if (PyErr_WarnEx(PyExc_UserWarning, message.c_str(), 1) != 0)
        throw py::error_already_set();
}

}  // namespace vestrel::python

PYBIND11_MODULE(vestrel, m) {
    using namespace vestrel::python;
    // Every docstring starts with its own signature, in the types a script
    // passes (str or os.PathLike, bytes-like), not pybind11's.
    py::options options;
    options.disable_function_signatures();
    m.doc() = R"(Vestrel's core for scripts: KOR's .stuff archives, .tri models and .dds textures.

    folder = vestrel.GameFolder("/games/kor")       # every .stuff archive, as one list
    ship = vestrel.load_tri(folder.read("models/ship/hull.tri"))
    ship.positions *= 2.0                            # NumPy views of the vertices
    ship.update_bounds()
    folder.replace("models/ship/hull.tri", vestrel.save_tri(ship))
    vestrel.export(ship, "hull.glb")
    width, height, rgba = vestrel.read_dds(folder.read("models/ship/hull_d.dds"))

Failures raise vestrel.Error, whose text is the reason vestrel-cli prints.)";
    m.attr("__version__") = VESTREL_VERSION;
    auto& error = py::register_exception<Error>(m, "Error", PyExc_Exception);
    error.attr("__doc__") = "A file that could not be read, written or changed; str() says why.";
    defineGameFolder(m);
    defineModel(m);
    defineTextures(m);
    defineMods(m);
}
