// vestrel.Model, load_tri, save_tri, import_model, read_dds and export.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <memory>

#include "export/ExportCommand.h"
#include "model/DdsImage.h"
#include "model/ImportMesh.h"
#include "model/ModelImport.h"
#include "model/TextureSlots.h"
#include "model/TriModel.h"
#include "python/Binding.h"
#include "python/GameFolder.h"
#include "util/ReplacingFile.h"
#include "util/TextFormat.h"
#include "util/WholeFile.h"

namespace vestrel::python {

namespace {

using ModelPtr = std::shared_ptr<TriModel>;

// One surface of a model, kept alive by it.
struct Surface {
    // Shared ownership: a Surface a script has kept stays usable after the script drops its Model.
    ModelPtr model;
    // The same index is used for surfaces, surfaceTriangles and textureNames of the model, so
    // these three must stay equally long. It is not checked again when a property is read.
    std::size_t index = 0;
};

// count rows of columns values of T, row after row stride bytes apart from
// the model's own memory at data: a view that keeps owner alive.
template <class T>
py::array viewOf(const py::object& owner, const void* data, std::size_t count, std::size_t columns,
                 std::size_t stride) {
    // Strides are in bytes. For positions in 32-byte records the shape is (n, 3) and the strides
    // are (32, 4), so row 2, column 1 lies 2 * 32 + 1 * 4 = 68 bytes after data.
    std::vector<py::ssize_t> shape{py::ssize_t(count)}, strides{py::ssize_t(stride)};
    // With columns 0 the array has one dimension, a single value in each row.
    if (columns != 0) {
        shape.push_back(py::ssize_t(columns));
        strides.push_back(sizeof(T));
    }
    // Given a null pointer, pybind11 would let NumPy allocate memory of its own. This one element
    // gives an empty view a real address instead; it is not read, as such a view has no rows.
    static T none[1];
    // Passing owner as the base is what makes this a view: pybind11 copies the data of an array
    // that has no base. The base also holds a reference to owner for as long as the array exists.
    return py::array_t<T>(shape, strides, data != nullptr ? static_cast<const T*>(data) : none,
                          owner);
}

// Views floats inside the vertex records: offset is the byte position within a record, and the
// stride is the whole record, so the other fields are stepped over. The array points straight into
// vertexData. Holding the model alive does not protect it from a reallocation, so that vector must
// not be resized while views exist.
py::array vertexView(const py::object& self, std::size_t offset, std::size_t columns) {
    auto& m = self.cast<TriModel&>();
    // With no vertices there is no memory to add an offset to, so null is passed on and viewOf
    // puts its placeholder there.
    const std::uint8_t* base = m.vertexData.empty() ? nullptr : m.vertexData.data() + offset;
    return viewOf<float>(self, base, m.vertexCount(), columns, m.vertexSize());
}

// What a view property takes: the view itself back (after an in-place
// operator such as `model.positions *= 2`, which already wrote into the
// model), or values of its very shape, copied in.
void assignView(const py::array& view, const py::handle& value, const char* name) {
    // ensure gives an empty handle instead of raising when the value cannot become an array, and
    // the shape error below covers that case.
    const auto array = py::array::ensure(value);
    // The address alone is not enough to recognise the view: vertex_data begins at the same byte
    // as positions, but its dtype is uint8, so assigning it to positions goes on to the shape
    // check.
    if (array && array.request().ptr == view.request().ptr && array.dtype().is(view.dtype()) &&
        array.strides(0) == view.strides(0))
        return;
    // The number of dimensions is compared before shape(1) is asked for, as a one-dimensional
    // array has no second axis. The shape must match exactly because copyto would otherwise
    // broadcast: a single row of 3 values would be spread over all the vertices.
    if (!array || array.ndim() != view.ndim() || array.shape(0) != view.shape(0) ||
        array.shape(1) != view.shape(1))
        throw py::value_error(
            formatC("%s must be an array of shape (%zd, %zd)", name, view.shape(0), view.shape(1)));
    // NumPy writes through the view into the model. Under same_kind, float64 values are narrowed
    // to float32, but floats are refused for the uint16 triangle indices.
    py::module_::import("numpy").attr("copyto")(view, array, py::arg("casting") = "same_kind");
}

// Shows the triangles of one surface as rows of three 16-bit indices, which relies on TriTriangle
// beginning with them. The owner is the model as a Python object sharing its ownership, so the
// view outlives the Surface it came from. Indices written through it are not checked here; saveTri
// does that before anything is written.
py::array triangleView(const Surface& s) {
    const TriangleList& list = s.model->surfaceTriangles[s.index];
    return viewOf<std::uint16_t>(py::cast(s.model), list.data(), list.size(), 3,
                                 sizeof(TriTriangle));
}

// The sum is kept in 64 bits while adding and narrowed only at the end.
std::uint32_t triangleCount(const TriModel& m) {
    std::uint64_t total = 0;
    for (const TriangleList& list : m.surfaceTriangles) total += list.size();
    return std::uint32_t(total);
}

// Gives a copy of three floats as a tuple. A script changes the bounds by assigning the whole
// property, not one element of it.
py::tuple boundsOf(const float* v) {
    return py::make_tuple(v[0], v[1], v[2]);
}

// Stores the three values as given; the smallest corner is not compared with the largest.
void setBounds(float* v, const std::array<float, 3>& value) {
    for (int k = 0; k < 3; ++k) v[k] = value[k];
}

// The bounds of the positions (all zero for no vertices), as an import sets them.
void updateBounds(TriModel& m) {
    // Each axis is measured on its own, so the corners of the box need not be vertices of the
    // model.
    for (int k = 0; k < 3; ++k) {
        // These zeros are the result only when there are no vertices, as the loop below then never
        // runs.
        float low = 0, high = 0;
        for (std::uint32_t i = 0; i < m.vertexCount(); ++i) {
            const float p = m.vertex(i).position[k];
            // The first vertex replaces the starting zero. Without that the box would always reach
            // to the origin: for x values 2 and 5 the minimum would come out as 0 instead of 2.
            low = i == 0 ? p : std::min(low, p);
            high = i == 0 ? p : std::max(high, p);
        }
        m.header.boundsMin[k] = low;
        m.header.boundsMax[k] = high;
    }
}

// The version and vertex size of like: a Model, or the path of a .tri file.
void takeLayout(const py::handle& like, ImportOptions& options) {
    // With None the options keep their default layout.
    if (like.is_none())
        return;
    if (py::isinstance<TriModel>(like)) {
        // Only the header of the given model is used; its vertices and surfaces play no part.
        options.takeLayoutOf(like.cast<const TriModel&>().header);
        return;
    }
    const std::string path = pathArgument(like);
    TriModel reference;
    // A reference file that cannot be read is an error, not a return to the default layout. Its
    // path goes in front of the message because the caller may be handling another file at the
    // same time.
    if (Status s = reference.readFigures(path); !s)
        throw Error(path + ": " + s.message());
    options.takeLayoutOf(reference.header);
}

// The test comes after the narrowing to float, since that is the value used: 1e39 is finite as a
// double but infinite as a float. Zero and negative scales are let through.
float checkedScale(double scale) {
    const float value = float(scale);
    if (!std::isfinite(value))
        throw py::value_error("scale must be a finite number");
    return value;
}

using FloatRows = py::array_t<float, py::array::c_style | py::array::forcecast>;

// An (n, columns) array of floats, or an error naming it.
FloatRows rowsOf(const py::handle& value, std::size_t columns, const char* name,
                 std::size_t count) {
    // Lists and arrays of other number types are converted into one contiguous float array. A
    // value that cannot be converted gives an empty handle, so that the error below can name the
    // argument.
    FloatRows rows = FloatRows::ensure(value);
    if (!rows || rows.ndim() != 2 || std::size_t(rows.shape(1)) != columns ||
        std::size_t(rows.shape(0)) != count)
        throw py::value_error(
            formatC("%s must be an array of shape (%zu, %zu)", name, count, columns));
    return rows;
}

// Gathers the arrays into the same kind of mesh an import uses and leaves the building of the
// model to finishModel. Positions come first because their row count is what normals, uvs and the
// surface indices are checked against. Arguments of the wrong shape raise ValueError; too many
// vertices or an index out of range raises Error.
ModelPtr modelFromArrays(const py::handle& positions, const std::vector<py::object>& surfaces,
                         const py::handle& normals, const py::handle& uvs,
                         const std::optional<std::vector<std::string>>& textures,
                         const py::handle& like) {
    FloatRows p = FloatRows::ensure(positions);
    if (!p || p.ndim() != 2 || p.shape(1) != 3)
        throw py::value_error("positions must be an array of shape (n, 3)");
    const std::size_t n = std::size_t(p.shape(0));
    // Tested before the mesh is sized, so an oversized array is refused without allocating
    // vertices for it. A count equal to the limit is accepted.
    if (n > importing::kMaxVertices)
        throw Error(importing::tooManyVertices().message());
    importing::Mesh mesh;
    mesh.vertices.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) mesh.vertices[i].position[k] = p.at(i, k);
    }
    // hasNormal is set only for normals the script supplied. It tells finishModel which vertices
    // already have one, so it must stay unset when normals is None.
    if (!normals.is_none()) {
        FloatRows r = rowsOf(normals, 3, "normals", n);
        for (std::size_t i = 0; i < n; ++i) {
            for (int k = 0; k < 3; ++k) mesh.vertices[i].normal[k] = r.at(i, k);
            mesh.vertices[i].hasNormal = true;
        }
    }
    // Each uv row must belong to a vertex, so the count is checked against n here as well. With
    // None the vertices keep the uv they were created with.
    if (!uvs.is_none()) {
        FloatRows r = rowsOf(uvs, 2, "uvs", n);
        for (std::size_t i = 0; i < n; ++i) {
            for (int k = 0; k < 2; ++k) mesh.vertices[i].uv[k] = r.at(i, k);
        }
    }
    using Indices = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>;
    for (std::size_t j = 0; j < surfaces.size(); ++j) {
        // Indices are read as 64-bit integers so that bad values are still recognisable in the
        // range check. Converted straight to 16 bits, 65536 would become 0 and -1 would become
        // 65535, both of which may be real vertices.
        Indices t = Indices::ensure(surfaces[j]);
        // Surfaces are counted from 1 in the messages, though from 0 in the list. An array of
        // shape (0, 3) passes and gives a surface without triangles, while a plain empty list has
        // one dimension and is refused.
        if (!t || t.ndim() != 2 || t.shape(1) != 3)
            throw py::value_error(formatC("surface %zu must be an array of shape (m, 3)", j + 1));
        auto& list = mesh.surfaces.emplace_back();
        list.reserve(std::size_t(t.shape(0)));
        for (py::ssize_t r = 0; r < t.shape(0); ++r) {
            importing::Triangle triangle;
            for (int k = 0; k < 3; ++k) {
                const std::int64_t index = t.at(r, k);
                // The sign is tested first, which makes the unsigned comparison valid. With 4
                // vertices the indices 0 to 3 pass; with none, every index is refused.
                if (index < 0 || std::uint64_t(index) >= n)
                    throw Error(formatC("surface %zu: index %lld past the last vertex (%lld)",
                                        j + 1, (long long)index, (long long)n - 1));
                triangle[k] = std::uint32_t(index);
            }
            list.push_back(triangle);
        }
    }
    // An empty list is not the same as None: it is refused as soon as there is a surface, because
    // the names are matched to surfaces by position.
    if (textures) {
        if (textures->size() != surfaces.size())
            throw py::value_error(formatC("textures must name %zu surfaces", surfaces.size()));
        mesh.textures = *textures;
    }
    ImportOptions options;
    // The layout must be settled before finishModel, which builds the model from these options.
    takeLayout(like, options);
    auto model = std::make_shared<TriModel>();
    // A failure throws here, so a half-built model never reaches the script.
    check(importing::finishModel(mesh, options, *model));
    return model;
}

// Builds a new model from bytes or from a path. Bytes-like sources are recognised first, and
// whatever else comes is treated as a path.
ModelPtr loadTri(const py::handle& source) {
    auto model = std::make_shared<TriModel>();
    if (isBytesLike(source)) {
        // The view is a named local so that the span stays valid until readStream has returned.
        BytesView bytes(source);
        check(model->readStream(bytes.span()));
        return model;
    }
    const std::string path = pathArgument(source);
    // Only this branch can put a path in front of the message; a failure from bytes is reported as
    // it is.
    if (Status s = model->readFile(path); !s)
        throw Error(path + ": " + s.message());
    return model;
}

// A model whose triangles name vertices it lacks would be refused by every
// reader of the file, the game's among them: it is not written.
py::object saveTri(const TriModel& model, const py::handle& path) {
    // The triangles view lets a script store any 16-bit value, so indices that were right on
    // loading may be wrong by now.
    check(model.checkIndices());
    // The complete file is built in memory first, so both ways of saving give the same bytes and
    // no target file is touched before they exist.
    const std::vector<std::uint8_t> bytes = triFileBytes(model);
    if (path.is_none())
        return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    check(replaceWholeFile(pathArgument(path), bytes));
    return py::none();
}

// Converts a file into a new model. The scale and the reference layout are checked before the
// source file is read, so a wrong argument is reported first.
ModelPtr importModel(const py::handle& path, const py::handle& like, double scale) {
    const std::string source = pathArgument(path);
    ImportOptions options;
    options.scale = checkedScale(scale);
    takeLayout(like, options);
    auto model = std::make_shared<TriModel>();
    ImportWarnings warnings;
    check(importModelFile(source, options, *model, &warnings));
    // Reached only after a successful import: when the import fails, its error is raised and the
    // collected warnings are not shown.
    for (const std::string& warning : warnings) warn(source + ": warning: " + warning);
    return model;
}

py::tuple readDdsImage(const py::handle& data) {
    // Holds the file's bytes until the end of the function, because readDds is given only a span
    // of them.
    const SourceBytes bytes(data, "read_dds takes the bytes of a .dds file, or its path");
    DdsImage image;
    check(readDds(bytes.span(), image));
    // No value comes back when the file has fewer image bytes than its width and height call for,
    // and this is reported with both figures.
    std::optional<std::vector<std::uint8_t>> rgba = decodeToRgba(image);
    if (!rgba) {
        throw Error(
            formatC("the image data do not cover its %u x %u pixels", image.width, image.height));
    }
    // Rows come first in the array, so its shape is (height, width, 4), while the returned tuple
    // begins with the width. In an image 3 wide and 2 high, the second row starts at byte 1 * 3 *
    // 4 = 12.
    py::array_t<std::uint8_t> pixels(
        {py::ssize_t(image.height), py::ssize_t(image.width), py::ssize_t(4)});
    // The array owns its memory and is contiguous, so the decoded bytes can be copied in one run
    // and rgba may go away afterwards.
    std::copy(rgba->begin(), rgba->end(), pixels.mutable_data());
    return py::make_tuple(image.width, image.height, pixels);
}

// Finds the format from the file name, fills one texture slot for each name and then runs the
// export. A bad scale, an unknown extension or too many names throws before runExport is called.
// Failures of the export itself are collected and raised together at the end.
void exportModel(TriModel& model, const py::handle& path,
                 const std::optional<std::vector<std::string>>& textures, double scale,
                 const GameFolder* game) {
    const std::string out = pathArgument(path);
    const float factor = checkedScale(scale);
    const std::string title = fileTitleOf(out);
    // The format depends only on the extension of the file title; null means that no exporter is
    // known for it.
    const ExportFormat* format = exportFormatOfFile(title);
    if (!format)
        throw Error("the file must end in .obj, .x, .3ds, .glb or .gltf: " + out);
    ExportTarget target = splitExportPath(out, title, *format);
    // A bare file name has no folder part, so the current folder is named explicitly.
    if (target.folder.empty())
        target.folder = "./";

    // An empty set stands in when no game is given, so the lookup and runExport have a set to work
    // with in either case. It is static and const, thus shared by all calls and never filled.
    static const ArchiveSet noArchives;
    const ArchiveSet& archives = game != nullptr ? game->archives() : noArchives;
    TextureSlots slots;
    // There is one slot for each surface, and this has to come before the first addTexture.
    slots.resetSlots(model.surfaceCount());
    // A list passed by the script replaces the model's own names as a whole; the two are not
    // merged surface by surface.
    for (const std::string& name : textures.value_or(model.textureNames)) {
        // An empty name means no texture, so it is not looked up. It still goes to addTexture, so
        // that the names after it stay with their own surfaces.
        std::int32_t index = name.empty() ? -1 : archives.findEntryIgnoringCase(name);
        // A name that is not found is worth a warning only when a game was given to search. The
        // export goes on and uses the name as it was written.
        if (index < 0 && !name.empty() && game != nullptr)
            warn(name + ": " + missingTextureNote());
        // A texture found in the archives is named by its file name alone, with its entry index
        // and full archive path given beside it. One that was not found keeps the script's name
        // and the index -1.
        bool added = index < 0 ? slots.addTexture(name, -1)
                               : slots.addTexture(fileNameOf(archives.entries()[index].path), index,
                                                  archives.entries()[index].path);
        // A slot is refused once the list has more names than the model has surfaces.
        if (!added)
            throw Error(
                formatC("too many textures: the model has %zu surfaces", slots.slotCount()));
    }
    // runExport gets the model by a mutable reference, so the names are kept aside and put back
    // afterwards. Exporting with other textures thus leaves Model.textures as it was, also when
    // some files could not be written.
    const std::vector<std::string> names = model.textureNames;
    std::vector<std::string> failures =
        runExport(model, *format, factor, target.name, target.folder, slots, archives);
    model.textureNames = names;
    if (!failures.empty()) {
        // The reasons are joined one to a line, with no line break before the first.
        std::string reasons;
        for (const std::string& failure : failures)
            reasons += (reasons.empty() ? "" : "\n") + failure;
        throw Error(reasons);
    }
}

}  // namespace

void defineModel(py::module_& m) {
    py::class_<Surface>(m, "Surface", "One surface of a model: its triangles and texture.")
        .def_property(
            "triangles", &triangleView,
            [](const Surface& s, const py::object& value) {
                // The value is copied into the existing triangles, so their number cannot change:
                // a surface of 12 triangles accepts only an array of shape (12, 3).
                assignView(triangleView(s), value, "triangles");
            },
            "The triangles: a writable (m, 3) uint16 view of vertex indices. A strip in the "
            "file is listed here as its triangles, every other one turned to keep the winding.")
        .def_property_readonly(
            "primitive_type",
            [](const Surface& s) { return s.model->surfaces[s.index].primitiveType; },
            "The surface's type in the file it came from: 5 a strip, 4 (or another) a list. "
            "save_tri writes every surface as a list.")
        .def_property(
            "texture", [](const Surface& s) { return s.model->textureNames[s.index]; },
            [](const Surface& s, std::string name) {
                // Writes into the model's own list, so the change shows in Model.textures and in
                // every other Surface of the same index.
                s.model->textureNames[s.index] = std::move(name);
            },
            "The texture's name: what the imported file named; empty for a .tri file, which "
            "names none.");

    // The shared pointer as holder lets Python objects and Surface share one count. With
    // pybind11's default holder, a Surface could not keep the model alive.
    py::class_<TriModel, ModelPtr>(m, "Model",
                                   R"(A .tri model: its header figures, vertices and surfaces.

The vertex arrays are writable NumPy views of the model's own memory, row i
being vertex i: positions and normals (n, 3) float32, uvs (n, 2) float32,
vertex_data the whole vertex records (n, vertex_size) uint8 (the first 32
bytes are position, normal and uv; the rest is kept as read). They stay
valid as long as any of them or the model is alive.)")
        .def(py::init(&modelFromArrays), py::arg("positions"), py::arg("surfaces"),
             py::arg("normals") = py::none(), py::arg("uvs") = py::none(),
             py::arg("textures") = py::none(), py::arg("like") = py::none(),
             R"(Model(positions, surfaces, normals=None, uvs=None, textures=None, like=None)

A new model from arrays, as an import builds it.

positions: (n, 3) floats; surfaces: a list of (m, 3) arrays of vertex
indices, one per surface; normals: (n, 3), computed from the faces
(area-weighted) when None; uvs: (n, 2), zero when None; textures: one name
per surface; like: a Model or .tri path whose version and vertex size the
model takes (default 1.4 and 32 bytes). Raises Error for no triangles, more
than 65536 vertices, an index past the last vertex or a number that is not
finite.)")
        .def_property(
            "version",
            [](const TriModel& t) {
                return py::make_tuple(t.header.versionMajor, t.header.versionMinor);
            },
            [](TriModel& t, std::array<std::uint8_t, 2> v) {
                // pybind11 has already refused a tuple of another length or a number outside 0 to
                // 255. Only the two header figures change; the vertex records are not converted.
                t.header.versionMajor = v[0];
                t.header.versionMinor = v[1];
            },
            "(major, minor) of the file's header.")
        .def_property_readonly("vertex_size", &TriModel::vertexSize,
                               "Bytes per vertex record (32 to 72).")
        .def_property_readonly("vertex_count", &TriModel::vertexCount, "The number of vertices.")
        .def_property_readonly(
            "surface_count", [](const TriModel& t) { return t.surfaces.size(); },
            "The number of surfaces.")
        .def_property_readonly("triangle_count", &triangleCount,
                               "The number of triangles over all surfaces.")
        .def_property(
            "bounds_min", [](const TriModel& t) { return boundsOf(t.header.boundsMin); },
            [](TriModel& t, std::array<float, 3> v) { setBounds(t.header.boundsMin, v); },
            "(x, y, z): the smallest corner of the box the header gives.")
        .def_property(
            "bounds_max", [](const TriModel& t) { return boundsOf(t.header.boundsMax); },
            [](TriModel& t, std::array<float, 3> v) { setBounds(t.header.boundsMax, v); },
            "(x, y, z): the largest corner of the box the header gives.")
        .def("update_bounds", &updateBounds,
             "update_bounds()\n\nSets bounds_min and bounds_max to the box of the positions: after "
             "they were "
             "changed, before save_tri. Loading and saving keep the header's own box.")
        .def_property(
            "positions", [](const py::object& self) { return vertexView(self, 0, 3); },
            [](const py::object& self, const py::object& value) {
                assignView(vertexView(self, 0, 3), value, "positions");
            },
            "(n, 3) float32 view: x, y, z of each vertex.")
        .def_property(
            "normals", [](const py::object& self) { return vertexView(self, 12, 3); },
            [](const py::object& self, const py::object& value) {
                // Normals start at byte 12, after the three position floats of 4 bytes each.
                assignView(vertexView(self, 12, 3), value, "normals");
            },
            "(n, 3) float32 view: the normal of each vertex.")
        .def_property(
            "uvs", [](const py::object& self) { return vertexView(self, 24, 2); },
            [](const py::object& self, const py::object& value) {
                // The uv pair starts at byte 24, after position and normal, and ends at byte 32,
                // which is the smallest record size.
                assignView(vertexView(self, 24, 2), value, "uvs");
            },
            "(n, 2) float32 view: u, v of each vertex (v down, as DirectX has it).")
        .def_property_readonly(
            "vertex_data",
            [](const py::object& self) {
                auto& t = self.cast<TriModel&>();
                // A column is one byte here, so the record size serves both as the column count
                // and as the stride. The property cannot be assigned, but the array it gives is
                // writable.
                return viewOf<std::uint8_t>(self, t.vertexData.data(), t.vertexCount(),
                                            t.vertexSize(), t.vertexSize());
            },
            "(n, vertex_size) uint8 view of the whole vertex records.")
        .def_property_readonly(
            "surfaces",
            [](const ModelPtr& t) {
                // Each access builds a new list, so adding or removing items in it does not alter
                // the model. The Surface objects in it do refer to the model's own data.
                std::vector<Surface> out;
                for (std::size_t j = 0; j < t->surfaces.size(); ++j) out.push_back({t, j});
                return out;
            },
            "The surfaces, in file order: a list of Surface.")
        .def_property(
            "textures", [](const TriModel& t) { return t.textureNames; },
            [](TriModel& t, std::vector<std::string> names) {
                // The getter gives a copy of the names, so a script has to assign the whole list
                // or use Surface.texture. Holding the count equal to the surfaces keeps every
                // Surface index valid in textureNames.
                if (names.size() != t.surfaces.size())
                    throw py::value_error(
                        formatC("textures must name %zu surfaces", t.surfaces.size()));
                t.textureNames = std::move(names);
            },
            "One texture name per surface (empty for none): export's default textures.")
        .def("__repr__", [](const TriModel& t) {
            return formatC(
                "<vestrel.Model %u.%u: %u vertices of %u bytes, %zu surfaces, %u "
                "triangles>",
                t.header.versionMajor, t.header.versionMinor, t.vertexCount(), t.vertexSize(),
                t.surfaces.size(), triangleCount(t));
        });

    m.def("load_tri", &loadTri, py::arg("source"),
          R"(load_tri(source) -> Model

Loads a .tri model from source: a path (str or os.PathLike), or the
file's bytes (bytes, bytearray, memoryview), such as GameFolder.read gives.
Raises Error saying why a model does not load ("PATH: cut short in the
vertex block"; for bytes without the path).)");
    m.def("save_tri", &saveTri, py::arg("model"), py::arg("path") = py::none(),
          R"(save_tri(model, path=None) -> bytes or None

The model as a .tri file: its bytes when path is None, else written to path
(replaced whole or not at all). Every surface is written as a list; the
header (bounds included: see Model.update_bounds) and the vertex records as
they are, so a loaded list model saves to the same bytes.)");
    m.def("import_model", &importModel, py::arg("path"), py::arg("like") = py::none(),
          py::arg("scale") = 1.0,
          R"(import_model(path, like=None, scale=1.0) -> Model

Converts a .glb, .gltf or .obj file into a Model, as vestrel-cli import does:
one surface per glTF primitive or OBJ material, the scene's node transforms
applied, missing normals computed, each surface's texture in Model.textures.
like: a Model or .tri path whose version and vertex size it takes (default
1.4 and 32 bytes); scale multiplies every position. What the import did
without (a material library it could not read) is a UserWarning. Raises
Error for no faces, more than 65536 vertices, points or lines, a damaged
or missing file, a buffer outside the model's folder.)");
    m.def("read_dds", &readDdsImage, py::arg("data"),
          R"(read_dds(data) -> (width, height, pixels)

Decodes level 0 of a .dds file (its bytes, or its path): (width, height, pixels), pixels a
(height, width, 4) uint8 array of red, green, blue, alpha, rows top to
bottom. Reads DXT1, DXT3, DXT5 and the uncompressed layouts; raises Error
for others, cube maps, volume textures and files shorter than they say.)");
    // The game is taken by pointer because pybind11 turns None into a null pointer, which
    // exportModel reads as no game. The model is a reference, so None is refused for it.
    m.def(
        "export",
        [](TriModel& model, const py::handle& path,
           const std::optional<std::vector<std::string>>& textures, double scale,
           const GameFolder* game) { exportModel(model, path, textures, scale, game); },
        py::arg("model"), py::arg("path"), py::arg("textures") = py::none(), py::arg("scale") = 1.0,
        py::arg("game") = py::none(),
        R"(export(model, path, textures=None, scale=1.0, game=None)

Writes the model to path, in the format of its extension: .obj (with a .mtl),
.x, .3ds, .glb (glTF binary) or .gltf (with a .bin and PNG textures beside
it), as vestrel-cli export does.

textures: one name per surface in surface order (default: Model.textures);
with game, a GameFolder, a name that is a file of its archives is copied
next to path (converted to PNG inside glTF) and named by its file name.
scale multiplies every position. Raises Error naming every file that could
not be written.)");
}

}  // namespace vestrel::python
