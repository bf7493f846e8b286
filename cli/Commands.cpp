// The commands of vestrel-cli, one row each. The top-level usage is made
// from this table when it is printed; the bash completion and the manual
// page are made from it at build time.
#include "cli/Commands.h"

#include "export/ExportFormat.h"
#include "model/DdsLayout.h"

namespace vestrel::cli {

// Holds the program's command table and the two functions that read it. Each row ties a command's
// name to its synopsis, long usage, accepted options, kind of operands and run function; the run
// functions are only declared here. commands() builds the table on its first call, commandNamed
// looks up a row by name, and topLevelUsage joins the synopses of the available rows. Some of the
// long texts are built at program start, so commands() has to be called first from main or later,
// not from another file's static initializer.
int runList(const Arguments& parsed, const char* usage);
int runInfo(const Arguments& parsed, const char* usage);
int runExtract(const Arguments& parsed, const char* usage);
int runExport(const Arguments& parsed, const char* usage);
int runTexture(const Arguments& parsed, const char* usage);
int runAudio(const Arguments& parsed, const char* usage);
int runExportAll(const Arguments& parsed, const char* usage);
int runPack(const Arguments& parsed, const char* usage);
int runReplace(const Arguments& parsed, const char* usage);
int runAdd(const Arguments& parsed, const char* usage);
int runRemove(const Arguments& parsed, const char* usage);
int runImport(const Arguments& parsed, const char* usage);
int runTextureImport(const Arguments& parsed, const char* usage);
int runApply(const Arguments& parsed, const char* usage);
int runDiff(const Arguments& parsed, const char* usage);
int runRevert(const Arguments& parsed, const char* usage);
// The definition in cli/CheckCommand.cpp has to keep exactly these parameters: changed there
// alone, it would still compile as an overload, and the error would come only at link time. The
// declarations stand outside the unnamed namespace below because inside it they would name other
// functions, local to this file.
int runCheck(const Arguments& parsed, const char* usage);
int runGrep(const Arguments& parsed, const char* usage);
int runMod(const Arguments& parsed, const char* usage);
#ifdef VESTREL_HAVE_RENDER
int runRender(const Arguments& parsed, const char* usage);
int runRenderAll(const Arguments& parsed, const char* usage);
#else
// They draw through EGL, which this build has not.
constexpr CommandRun runRender = nullptr;
// A null constant of the same name lets the table keep its render and render-all rows unchanged in
// such a build. commandNamed therefore still finds both, so whoever calls a row's run has to make
// sure first that the command is available: calling a null function pointer is undefined
// behaviour.
constexpr CommandRun runRenderAll = nullptr;
#endif

namespace {

// Adjacent literals are joined with nothing between them, so each line of a usage text has to
// carry its own \n, and a blank line is a literal of its own. The same text is handed to the run
// function as its usage argument, which runCheck, for one, passes on to usageError.
constexpr const char* kListUsage =
    "usage: vestrel-cli list GAMEDIR [--json]\n"
    "\n"
    "Lists every file of the .stuff archives in GAMEDIR, one line per file in\n"
    "index order: the index, a tab, the size in bytes, a tab, the path.\n"
    "Exits with 1 when an archive could not be read whole.\n"
    "  --json  one JSON object per file and line: index, size, path, archive\n";

// GAMEDIR is the value of --game here, not an operand as it is for list, which is why the row of
// info declares --game without kFlag. The second form is indented by seven spaces, the length of
// "usage: ", so that both command lines start in the same column.
constexpr const char* kInfoUsage =
    "usage: vestrel-cli info MODEL [--json]\n"
    "       vestrel-cli info --game GAMEDIR ENTRYPATH [--json]\n"
    "\n"
    "Shows the figures of a .tri model, one per line: version, vertices,\n"
    "vertex size, surfaces, type (of the first surface; 5 is a strip), the\n"
    "bounding box's min and max as stored, and the number of triangles.\n"
    "MODEL is a file on disk; with --game, ENTRYPATH names a file in the\n"
    "game's archives (letter case and separator do not matter).\n"
    "  --json  the figures as one JSON object: path, version, vertices,\n"
    "          vertex_size, surfaces, type, min and max (arrays of three\n"
    "          numbers), triangles\n";

constexpr const char* kExtractUsage =
    "usage: vestrel-cli extract GAMEDIR DEST [ITEM...]\n"
    "\n"
    "Extracts files from the .stuff archives in GAMEDIR into the folder DEST\n"
    "(created when missing). An ITEM that is a file's path is written straight\n"
    "into DEST; an ITEM that is a folder (with or without a trailing '/') is\n"
    "written with its structure from that folder down. Without ITEM everything\n"
    "is extracted with its full path. Letter case and separator do not matter.\n"
    "  --dds-to-png    each extracted .dds file is also written as .png beside it\n"
    "  --audio-to-wav  each extracted .ogg, .flac and .mp3 sound is also written\n"
    "                  as a 16-bit PCM .wav beside it\n"
    "Exits with 1 when any file failed; each failure is named.\n";

// The dots after --texture mean it can be given again and again, and its place among the others
// picks the surface. In the table it is therefore the option with true in the second field, here
// and for render; --game and --scale have false there.
constexpr const char* kExportUsage =
    "usage: vestrel-cli export MODEL OUT [--game GAMEDIR] [--scale S] [--texture NAME]...\n"
    "\n"
    "Writes the .tri model MODEL to OUT, in the format of OUT's extension:\n"
    ".obj (with a .mtl beside it), .x, .3ds, .glb (glTF binary) or .gltf (with a\n"
    ".bin and the PNG textures beside it).\n"
    "  --game GAMEDIR  MODEL is a file's path in the game's archives\n"
    "  --scale S       multiplies every position by the decimal number S (default 1)\n"
    "  --texture NAME  the texture of the next surface, in surface order; with\n"
    "                  --game, a NAME that is a file in the archives is copied\n"
    "                  next to OUT and named by its file name\n";

// The formats named here are typed by hand. They are apart from the list ddsLayoutOptions() puts
// into the usage of texture-import, so a change to one does not reach the other.
constexpr const char* kTextureUsage =
    "usage: vestrel-cli texture SOURCE OUT.png [--game GAMEDIR]\n"
    "\n"
    "Converts the .dds texture SOURCE to the PNG file OUT.png: DXT1, DXT3, DXT5,\n"
    "8-bit palette and 8-bit luminance textures, level 0.\n"
    "  --game GAMEDIR  SOURCE is a file's path in the game's archives\n";

constexpr const char* kAudioUsage =
    "usage: vestrel-cli audio SOURCE OUT.wav [--game GAMEDIR]\n"
    "\n"
    "Decodes the sound SOURCE (.wav, .ogg, .flac or .mp3) and writes it to\n"
    "OUT.wav as 16-bit PCM, with its own rate and channels. Prints what the\n"
    "sound is: format, rate, channels and length.\n"
    "  --game GAMEDIR  SOURCE is a file's path in the game's archives\n";

// The formats stand in the first line, under --format and again in the row's synopsis, so a new
// one has to be added in all three. The list is shorter than that of export, which also names
// .gltf. The JSON keys are the ones BatchOutput.h gives for reportBatchJson.
constexpr const char* kExportAllUsage =
    "usage: vestrel-cli export-all GAMEDIR DEST --format obj|x|3ds|glb [--scale S] [--jobs N]\n"
    "                                [--json]\n"
    "\n"
    "Writes every .tri model of the .stuff archives in GAMEDIR under the folder\n"
    "DEST (created when missing), in the archives' folders.\n"
    "  --format F  obj (with a .mtl beside each), x, 3ds or glb (glTF binary)\n"
    "  --scale S   multiplies every position by the decimal number S (default 1)\n"
    "  --jobs N    models written at the same time (default: one per core)\n"
    "  --json      one JSON object per model and line (path, output, ok, and\n"
    "              error when it failed), then a summary object\n"
    "A model that fails is named with its reason and the others go on; the exit\n"
    "status is 1 when any failed.\n";

// The doubled backslash is an escape and prints as one. Only '/' is named for --separator, yet it
// is written as a value after the option, so the row declares it without kFlag, as the row of add
// does.
constexpr const char* kPackUsage =
    "usage: vestrel-cli pack FOLDER OUT.stuff [--separator /]\n"
    "\n"
    "Packs every regular file below FOLDER into the archive OUT, in the order\n"
    "the archive tree shows them. Each file is stored under its path relative\n"
    "to FOLDER with its letter case kept and '\\' between folders, the\n"
    "separator of the game's own archives.\n"
    "  --separator /  store '/' between folders instead\n"
    "Symbolic links are followed only to files inside FOLDER; OUT, when it lies\n"
    "inside FOLDER, is left out. An existing OUT is replaced only once the new\n"
    "archive is whole. Refused, writing nothing: a file or folder that cannot\n"
    "be read; an OUT that is not a regular file (a device, a FIFO, a folder),\n"
    "or that lies inside FOLDER and is not an earlier packed archive.\n";

// The common end of the replace, add and remove usages, appended to each of them, so a change here
// shows in all three. It has to start at the beginning of a line, which holds because each of the
// three texts ends in \n, and it closes with the line for --no-backup, an option all three rows
// must therefore declare.
constexpr const char* kBackupHelp =
    "The archive is rewritten beside itself and renamed over the old one only\n"
    "when whole, so a failure leaves it as it was. The first change of an\n"
    "archive keeps the original as ARCHIVE.orig (for Data1.stuff:\n"
    "Data1.stuff.orig); later changes never overwrite it. An .orig that is not\n"
    "a readable archive (empty, a link, a folder, damaged) is refused: move it\n"
    "away first. A read-only archive is refused; a linked archive's target is\n"
    "rewritten and the link stays.\n"
    "  --no-backup    keep no .orig copy\n";

// The std::string around the literal is needed: kBackupHelp is a pointer, and two character
// pointers cannot be added, nor does the compiler join a literal with a named constant. The result
// is a std::string built at program start, unlike the constexpr texts, and the usage field of a
// row takes both kinds.
const std::string kReplaceUsage =
    std::string(
        "usage: vestrel-cli replace GAMEDIR ENTRYPATH FILE [--raw] [--resize]\n"
        "           [--quality fast|best] [--normal-map|--no-normal-map] [--no-backup]\n"
        "\n"
        "Replaces the contents of the archived file ENTRYPATH (any letter case,\n"
        "either separator) with the bytes of FILE. Only the archive holding it is\n"
        "rewritten; when several archives hold the path, the first in list order\n"
        "(the one the tree opens). The entry keeps its stored name and place.\n"
        "An image (.png, .tga, .bmp, .jpg) given for a .dds file is converted like\n"
        "it: its format, size and mipmap count (see texture-import).\n"
        "  --raw             store an image's bytes as they are\n"
        "  --resize          filter an image of another size to the texture's\n"
        "  --quality fast|best  as for texture-import\n"
        "  --normal-map, --no-normal-map  as for texture-import, by ENTRYPATH's name\n") +
    kBackupHelp;

// ENTRYPATH is a new name here and is stored as typed, so the text promises no match in any letter
// case, as those of replace and remove do.
const std::string kAddUsage =
    std::string(
        "usage: vestrel-cli add GAMEDIR ARCHIVE ENTRYPATH FILE [--separator /] [--no-backup]\n"
        "\n"
        "Adds FILE to the archive ARCHIVE of GAMEDIR (its file name, such as\n"
        "Data1.stuff) under the name ENTRYPATH, after its last file. The name is\n"
        "stored with its letter case as given and '\\' between folders, the\n"
        "separator of the game's own archives.\n"
        "  --separator /  store '/' between folders instead\n") +
    kBackupHelp;

const std::string kRemoveUsage =
    std::string(
        "usage: vestrel-cli remove GAMEDIR ENTRYPATH [--no-backup]\n"
        "\n"
        "Removes the archived file ENTRYPATH (any letter case, either separator)\n"
        "from the archive holding it (the first in list order when several do).\n") +
    kBackupHelp;

// The default version, the vertex size and the vertex limit are typed into the text. Nothing in
// this file ties them to the importer, so a change there has to be repeated here by hand.
constexpr const char* kImportUsage =
    "usage: vestrel-cli import MODEL OUT.tri [--like REFERENCE.tri] [--scale S]\n"
    "\n"
    "Converts a .glb, .gltf or .obj model into the .tri model OUT: one surface\n"
    "per glTF primitive or OBJ material, in file order; positions, normals and\n"
    "texture coordinates as stored, in the axes of Vestrel's exports; the glTF\n"
    "scene's node transforms applied; missing normals computed. Prints each\n"
    "surface's texture, the .dds file the game will want for it.\n"
    "  --like REFERENCE.tri  version and vertex size from this model (default\n"
    "                        1.4 and 32 bytes; extra vertex bytes are zero)\n"
    "  --scale S             multiplies every position by S (default 1)\n"
    "Refused, writing nothing: no faces, more than 65536 vertices, points or\n"
    "lines, numbers that are not finite, a glTF extension it cannot read, a\n"
    "glTF buffer outside the model's folder, a damaged or missing file. A\n"
    "material library that cannot be read is named in a warning.\n";

// The + works because ddsLayoutOptions() gives a string object; the literals before it are already
// joined into one. The call runs at program start, before main, so that function must not depend
// on another file's global that may not be initialized yet. Its result follows the 23 characters
// of "  --format FORMAT      " and must not end in \n, since the next literal begins with one; the
// default on the following line is indented by the same 23 spaces.
const std::string kTextureImportUsage =
    "usage: vestrel-cli texture-import IMAGE OUT.dds [--like ORIGINAL.dds [--game GAMEDIR]]\n"
    "           [--format FORMAT] [--mipmaps all|none|N] [--quality fast|best] [--resize]\n"
    "           [--normal-map|--no-normal-map]\n"
    "\n"
    "Converts a PNG, TGA, BMP or JPEG image into the .dds texture OUT.dds, with\n"
    "its alpha where it has one. Mipmaps are filtered in linear light (alpha\n"
    "straight), each level half the one above, rounded down, to 1 x 1. Prints\n"
    "the texture's format, size, mipmap count and PSNR against the image.\n"
    "Where the format keeps alpha, the mipmaps' colour is weighted by it and the\n"
    "PSNR is given for the colour as seen and for alpha apart; a cut-out (dxt1a,\n"
    "or alpha all but clear or opaque) keeps in every level the share of texels\n"
    "whose alpha passes an alpha test at 128.\n"
    "  --like ORIGINAL.dds  take the format, size and mipmap count of this\n"
    "                       texture (DXT1 with a transparent texel as dxt1a)\n"
    "  --game GAMEDIR       ORIGINAL.dds is a file's path in the game's archives\n"
    "  --format FORMAT      " +
    ddsLayoutOptions() +
    "\n"
    "                       (default: dxt1, or dxt5 for an image with alpha)\n"
    "  --mipmaps all|none|N the whole chain (default), level 0 alone, N levels\n"
    "  --quality fast|best  stb_dxt (default) or libsquish's cluster fit\n"
    "  --resize             filter an image of another size than the original's\n"
    "                       to its size, as the mipmaps are; without it, refused\n"
    "  --normal-map         a normal map: filtered as vectors, not as sRGB colour,\n"
    "                       each level's vectors made unit length again (the\n"
    "                       default where OUT.dds, ORIGINAL.dds or IMAGE is named\n"
    "                       *_n, *_nrm or *_normal)\n"
    "  --no-normal-map      colour, whatever the name\n";

// This text has its own two lines about the .orig copy instead of kBackupHelp, so new wording or a
// new rule for backups has to be written here as well.
const std::string kApplyUsage =
    "usage: vestrel-cli apply GAMEDIR MODFOLDER [--add-to ARCHIVE] [--dry-run]\n"
    "           [--quality fast|best] [--resize] [--normal-map|--no-normal-map]\n"
    "           [--no-backup]\n"
    "\n"
    "Puts every file below MODFOLDER in place of the archived file of the same\n"
    "path (any letter case, either separator). An image (.png, .tga, .bmp,\n"
    ".jpg) given for a .dds file of that name is converted like it (format,\n"
    "size, mipmap count); a .glb, .gltf or .obj model given for a .tri file is\n"
    "imported like it (version and vertex size). The .bin and .mtl files of\n"
    "such models go with them. Each archive is rewritten once, and only when\n"
    "every file converted: a failure anywhere changes no archive.\n"
    "  --add-to ARCHIVE  add files whose path no archive holds to ARCHIVE (its\n"
    "                    file name in GAMEDIR); without it they are refused\n"
    "  --dry-run         say what would change, change nothing\n"
    "  --quality, --resize  as for texture-import\n"
    "  --normal-map, --no-normal-map  as for texture-import, for every texture\n"
    "                    (by default, those whose path names a normal map)\n"
    "The first change of an archive keeps the original as ARCHIVE.orig.\n"
    "  --no-backup       keep no .orig copy\n";

// The exit status has three values because 1 already means that something differs; trouble needs
// the 2. A script must not take every status other than 0 for a failure, as it can with check.
// grep uses the same split, with 1 for nothing found.
constexpr const char* kDiffUsage =
    "usage: vestrel-cli diff OLD NEW [--json] [--jobs N]\n"
    "       vestrel-cli diff GAMEDIR --original [--json] [--jobs N]\n"
    "\n"
    "Compares the files of two versions of the game's archives. OLD and NEW are\n"
    "game folders or single .stuff files. Prints one line per file that was\n"
    "added, removed or changed, with its archive and sizes (for a changed file,\n"
    "where its first difference is), then a summary line.\n"
    "Archives are matched by file name (letter case ignored), files inside them\n"
    "by their path as the tree shows it, so a path held by several archives is\n"
    "compared in each of them.\n"
    "  --original  compare each archive of GAMEDIR that has an original\n"
    "              (ARCHIVE.orig, kept by replace, add and remove) with it:\n"
    "              what the mod changed\n"
    "  --json      one JSON object per line: each difference, then the summary\n"
    "  --jobs N    threads comparing bytes (default: one per core)\n"
    "Exits with 0 when nothing differs, 1 when something does, and 2 for a\n"
    "wrong command line or an archive that could not be read whole.\n";

// ENTRYPATH and --all are alternatives, but the row can say only that --all exists and takes no
// value. A rule between operands and options like this one is not expressed in the table, only in
// the text.
constexpr const char* kRevertUsage =
    "usage: vestrel-cli revert GAMEDIR ENTRYPATH...\n"
    "       vestrel-cli revert GAMEDIR --all\n"
    "\n"
    "Puts each archived file ENTRYPATH (any letter case, either separator; a\n"
    "folder stands for every file below it) back as the original of its archive\n"
    "(ARCHIVE.orig, kept by replace, add and remove) holds it: a file the\n"
    "original did not have is removed, one the mod removed comes back in its\n"
    "place. Each archive is rewritten once, beside itself, and the new archives\n"
    "replace the old ones together, all or none; the originals stay. A path with\n"
    "no original changes nothing, and then neither does any other.\n"
    "  --all  make every changed archive a copy of its original again\n";

// Seven subcommands share this one text and one row. The row's options are the union of what they
// take, 15 in all, so the table alone does not tell that --before belongs to order or --add-to to
// install: that is written only here. A new option of any subcommand has to go into both places.
// --version takes a value here and is not the 'vestrel-cli --version' of the top-level usage.
constexpr const char* kModUsage =
    "usage: vestrel-cli mod install GAMEDIR SOURCE [--name NAME] [--add-to ARCHIVE]\n"
    "           [--version V] [--author A] [--description D] [--quality fast|best] [--resize]\n"
    "           [--normal-map|--no-normal-map]\n"
    "       vestrel-cli mod list GAMEDIR [--json]\n"
    "       vestrel-cli mod conflicts GAMEDIR [--json]\n"
    "       vestrel-cli mod remove GAMEDIR NAME [--force]\n"
    "       vestrel-cli mod order GAMEDIR NAME --before OTHER|--after OTHER|--top|--bottom\n"
    "           [--force]\n"
    "       vestrel-cli mod pack GAMEDIR OUT.zip --name NAME [--version V] [--author A]\n"
    "           [--description D]\n"
    "       vestrel-cli mod verify GAMEDIR\n"
    "\n"
    "Keeps the installed mods of GAMEDIR as a list in priority order, the first\n"
    "the highest: for each path of the archives the highest mod that writes it\n"
    "wins, over the original (ARCHIVE.orig, or the archive where there is none).\n"
    "The list and a copy of every file the mods wrote live in GAMEDIR/vestrel-mods;\n"
    "they change together with the archives, all or none.\n"
    "  install    lays the mod folder or package (.zip, .7z, .rar) SOURCE over the\n"
    "             others, at the top, converting images and models as apply does;\n"
    "             a mod of the same name is replaced in its place. Named after the\n"
    "             folder or package unless --name (or the package's manifest) says.\n"
    "             A path no archive holds is refused unless the package names its\n"
    "             archive or --add-to ARCHIVE is given. Warns, naming each file,\n"
    "             when a package was made against other originals (a game update).\n"
    "  list       the mods, the highest first: files and state (applied, partly\n"
    "             overridden by a higher mod, or changed outside the mod list)\n"
    "  conflicts  every path two or more mods write with different contents, and\n"
    "             the mod that wins it\n"
    "  remove     takes the mod out: each path it wrote is rebuilt from the\n"
    "             original and the other mods. A path changed outside the mod list\n"
    "             since is refused by name, changing nothing, unless --force.\n"
    "  order      moves the mod above (--before) or below (--after) OTHER, or to\n"
    "             the top or bottom, and rebuilds the paths whose winner changes\n"
    "  pack       every file that differs from the originals (what diff finds\n"
    "             against them) into OUT.zip with a manifest (vestrel-mod.json)\n"
    "  verify     exits with 1, naming the paths, when the archives do not hold\n"
    "             what the mod list says\n"
    "  --json     one JSON object per mod or conflict and line\n";

// The output described is what runCheck prints: the form with PATH for a problem whose entry is 0
// or more, the shorter one otherwise. With --json those two kinds differ in the same way, path and
// entry being left out of the second. The default for --jobs is the core count runCheck asks for,
// or 1 when that is unknown.
constexpr const char* kCheckUsage =
    "usage: vestrel-cli check GAMEDIR [--json] [--jobs N]\n"
    "\n"
    "Reads every .stuff archive of GAMEDIR and every file in it through its\n"
    "reader: the archive's directory, the contents of each file, .tri models\n"
    "through the model loader and .dds textures through the texture reader,\n"
    "every mipmap level they declare included.\n"
    "Prints one line per problem (ARCHIVE: reason, or ARCHIVE: PATH: reason),\n"
    "then a summary line. Exits with 1 when anything is wrong.\n"
    "  --json    one JSON object per line: each problem, then the summary\n"
    "  --jobs N  files read at the same time (default: one per core)\n";

// Two of the options have a short and a long spelling. The table knows no aliases: -i and
// --ignore-case are two separate entries, as are -l and --files-with-matches, so adding or
// dropping a spelling means changing the row as well as this text.
constexpr const char* kGrepUsage =
    "usage: vestrel-cli grep PATTERN GAMEDIR [PATH...] [--regex] [-i] [-l] [--json]\n"
    "\n"
    "Finds PATTERN inside the files of the .stuff archives in GAMEDIR, or only\n"
    "in the files and folders PATH names (letter case and separator do not\n"
    "matter), without extracting them. A file the viewer shows as text is\n"
    "searched in its decoded text (UTF-8, UTF-16 with a byte-order mark, or\n"
    "Windows-1250), any other file in its bytes.\n"
    "Each match in text prints PATH:LINE:TEXT, once per line, the line cut to\n"
    "a window round the match when it is long. Each match in bytes prints\n"
    "PATH:OFFSET:BYTES, the offset in hex (0x1a2b, as the viewer's Go to\n"
    "offset takes it) and the first 16 matched bytes in hex.\n"
    "Exits with 0 when something was found, 1 when nothing was, 2 on trouble\n"
    "(a bad regular expression, a damaged archive, a regular expression that\n"
    "gave up on a file), even when something was found.\n"
    "  --regex  PATTERN is a PCRE2 regular expression (Perl's syntax); ^ and $\n"
    "           match at every line\n"
    "  -i, --ignore-case\n"
    "           ignore letter case: every letter in text, ASCII letters in bytes\n"
    "  -l, --files-with-matches\n"
    "           print only the path of each file with a match\n"
    "  --json   one JSON object per match and line: path, then line, column\n"
    "           (characters before the match) and text, or offset, length and\n"
    "           bytes; with -l only the path\n";

// Defined in every build, also in one without VESTREL_HAVE_RENDER, because the row refers to it
// either way. The six options from --size to --transparent, leaving out none, are those of
// kPictureOptions; --game and --texture come from the row itself.
constexpr const char* kRenderUsage =
    "usage: vestrel-cli render MODEL OUT.png [--game GAMEDIR] [--texture NAME]...\n"
    "                          [--size WxH] [--yaw DEG] [--pitch DEG] [--light DEG]\n"
    "                          [--wire] [--transparent]\n"
    "\n"
    "Draws the .tri model MODEL into the PNG file OUT.png as the window's preview\n"
    "shows it (its light, background and centring), standing still. Needs no\n"
    "display: OpenGL 3.3 through EGL, Mesa's software renderer where there is no GPU.\n"
    "  --game GAMEDIR  MODEL is a file's path in the game's archives\n"
    "  --texture NAME  the .dds texture of the next surface, in surface order: a\n"
    "                  file's path in the archives (with --game) or on disk\n"
    "  --size WxH      the picture's width and height in pixels, at most 8192\n"
    "                  each (default 512x512); a single number N means NxN\n"
    "  --yaw DEG       turns the model about its vertical axis (default 0)\n"
    "  --pitch DEG     looks down on the model from DEG above (default 18.9,\n"
    "                  the preview's view)\n"
    "  --light DEG     the light's direction around the vertical axis, as the\n"
    "                  window's Light slider (default 100, where the slider starts)\n"
    "  --wire          draws the triangles' edges only\n"
    "  --transparent   a transparent background instead of the preview's blue\n";

// The picture options are explained only in the usage of render, to which this text points.
// GAMEDIR is an operand here and the models are drawn untextured, so neither --game nor --texture
// is offered.
constexpr const char* kRenderAllUsage =
    "usage: vestrel-cli render-all GAMEDIR DEST [--size WxH] [--yaw DEG] [--pitch DEG]\n"
    "                              [--light DEG] [--wire] [--transparent] [--jobs N]\n"
    "                              [--json]\n"
    "\n"
    "Draws every .tri model of the .stuff archives in GAMEDIR as a PNG file under\n"
    "the folder DEST (created when missing), in the archives' folders, as the\n"
    "render command does (untextured).\n"
    "  --size, --yaw, --pitch, --light, --wire, --transparent\n"
    "              as for render (default 512x512)\n"
    "  --jobs N    models drawn at the same time (default: one per core)\n"
    "  --json      one JSON object per model and line (path, output, ok, and\n"
    "              error when it failed), then a summary object\n"
    "A model that fails is named with its reason and the others go on; the exit\n"
    "status is 1 when any failed.\n";

// The options render and render-all have in common. The second field says whether an option may be
// repeated, the third, left out where a value follows, that it stands alone. So "--yaw" takes a
// value and "--wire" does not. The plain true is used because kFlag is declared only further down.
const std::vector<OptionSpec> kPictureOptions = {
    {"--size", false},  {"--yaw", false},        {"--pitch", false},
    {"--light", false}, {"--wire", false, true}, {"--transparent", false, true}};

// Gives a row its own options followed by the six shared ones: for render, --game and --texture
// come first and --size third, eight in all. The list is taken by value, so the caller's braces
// make a fresh vector that can be extended without touching kPictureOptions. Option names are not
// compared, so a row must not pass one that is already shared.
std::vector<OptionSpec> withPictureOptions(std::vector<OptionSpec> options) {
    options.insert(options.end(), kPictureOptions.begin(), kPictureOptions.end());
    return options;
}

// A name for the third field of an option entry, to set it apart from the second, which is a bare
// true or false just before it. {"--json", false, kFlag} reads as: not repeatable, no value. Left
// out, the option would be declared as one that takes a value.
constexpr bool kFlag = true;

}  // namespace

// Gives the one table of the program by reference. It is a static local, so it is built on the
// first call, by one thread even when several call at once, and stays in place until the program
// ends; the pointers commandNamed returns rely on that. Being const, it cannot be extended or
// reordered by a caller.
const std::vector<Command>& commands() {
    using enum Operands;
    // A row is name, synopsis, long usage, options, operands, run function, in that order, with
    // nothing but position to tell the first three texts apart. The order of the rows is the order
    // in which topLevelUsage prints them. To add a command, declare its run function above, write
    // its usage text and add a row here; an option has to appear both in the row and in the usage
    // text, for nothing compares the two.
    static const std::vector<Command> table = {
        {"list",
         "  list GAMEDIR                      list the files of the game's .stuff archives\n",
         kListUsage,
         {{"--json", false, kFlag}},
         kFolders,
         runList},
        {"info",
         "  info MODEL                        show the figures of a .tri model on disk\n"
         "  info --game GAMEDIR ENTRYPATH     ... or of one in the game's archives\n",
         kInfoUsage,
         {{"--game", false}, {"--json", false, kFlag}},
         kFiles,
         runInfo},
        {"extract",
         "  extract GAMEDIR DEST [ITEM...]    extract files or folders from the archives\n",
         kExtractUsage,
         {{"--dds-to-png", false, kFlag}, {"--audio-to-wav", false, kFlag}},
         kFolders,
         runExtract},
        {"export",
         "  export MODEL OUT [--game GAMEDIR] [--scale S] [--texture NAME]...\n"
         "                                    export a model as .obj, .x, .3ds, .glb or .gltf\n",
         kExportUsage,
         {{"--game", false}, {"--scale", false}, {"--texture", true}},
         kFiles,
         runExport},
        {"texture",
         "  texture SOURCE OUT.png [--game GAMEDIR]\n"
         "                                    convert a .dds texture to PNG\n",
         kTextureUsage,
         {{"--game", false}},
         kFiles,
         runTexture},
        {"audio",
         "  audio SOURCE OUT.wav [--game GAMEDIR]\n"
         "                                    decode a .wav, .ogg, .flac or .mp3 sound to WAV\n",
         kAudioUsage,
         {{"--game", false}},
         kFiles,
         runAudio},
        {"export-all",
         "  export-all GAMEDIR DEST --format obj|x|3ds|glb [--scale S] [--jobs N]\n"
         "                                    export every model of the archives\n",
         kExportAllUsage,
         {{"--format", false}, {"--scale", false}, {"--jobs", false}, {"--json", false, kFlag}},
         kFolders,
         runExportAll},
        {"pack",
         "  pack FOLDER OUT.stuff [--separator /]\n"
         "                                    pack the files below FOLDER into an archive\n",
         kPackUsage,
         {{"--separator", false}},
         kFiles,
         runPack},
        {"replace",
         "  replace GAMEDIR ENTRYPATH FILE    replace an archived file, keeping a backup\n",
         kReplaceUsage,
         {{"--raw", false, kFlag},
          {"--resize", false, kFlag},
          {"--quality", false},
          {"--normal-map", false, kFlag},
          {"--no-normal-map", false, kFlag},
          {"--no-backup", false, kFlag}},
         kFiles,
         runReplace},
        {"add",
         "  add GAMEDIR ARCHIVE ENTRYPATH FILE\n"
         "                                    add a file to one of the game's archives\n",
         kAddUsage,
         {{"--no-backup", false, kFlag}, {"--separator", false}},
         kFiles,
         runAdd},
        {"remove",
         "  remove GAMEDIR ENTRYPATH          remove an archived file, keeping a backup\n",
         kRemoveUsage,
         {{"--no-backup", false, kFlag}},
         kFolders,
         runRemove},
        {"import",
         "  import MODEL OUT.tri [--like REFERENCE.tri] [--scale S]\n"
         "                                    convert a .glb, .gltf or .obj model to .tri\n",
         kImportUsage,
         {{"--like", false}, {"--scale", false}},
         kFiles,
         runImport},
        {"texture-import",
         "  texture-import IMAGE OUT.dds [--like ORIGINAL.dds] [--format F] [--mipmaps M]\n"
         "                                    convert a PNG, TGA, BMP or JPEG image to .dds\n",
         kTextureImportUsage,
         {{"--like", false},
          {"--game", false},
          {"--format", false},
          {"--mipmaps", false},
          {"--quality", false},
          {"--resize", false, kFlag},
          {"--normal-map", false, kFlag},
          {"--no-normal-map", false, kFlag}},
         kFiles,
         runTextureImport},
        {"apply",
         "  apply GAMEDIR MODFOLDER           put every file of a mod folder into the archives\n",
         kApplyUsage,
         {{"--add-to", false},
          {"--dry-run", false, kFlag},
          {"--quality", false},
          {"--resize", false, kFlag},
          {"--normal-map", false, kFlag},
          {"--no-normal-map", false, kFlag},
          {"--no-backup", false, kFlag}},
         kFiles,
         runApply},
        {"diff",
         "  diff OLD NEW                      what differs between two game folders or archives\n"
         "  diff GAMEDIR --original           ... between the archives and their originals\n",
         kDiffUsage,
         {{"--original", false, kFlag}, {"--json", false, kFlag}, {"--jobs", false}},
         kFiles,
         runDiff},
        {"revert",
         "  revert GAMEDIR ENTRYPATH...|--all put files back as the originals hold them\n",
         kRevertUsage,
         {{"--all", false, kFlag}},
         kFolders,
         runRevert},
        {"mod",
         "  mod install|list|conflicts|remove|order|pack|verify GAMEDIR ...\n"
         "                                    installed mods in priority order, and packages\n",
         kModUsage,
         {{"--name", false},
          {"--version", false},
          {"--author", false},
          {"--description", false},
          {"--add-to", false},
          {"--quality", false},
          {"--resize", false, kFlag},
          {"--normal-map", false, kFlag},
          {"--no-normal-map", false, kFlag},
          {"--json", false, kFlag},
          {"--force", false, kFlag},
          {"--before", false},
          {"--after", false},
          {"--top", false, kFlag},
          {"--bottom", false, kFlag}},
         kFiles,
         runMod},
        {"check",
         "  check GAMEDIR                     read every archive and file, naming the damaged\n",
         kCheckUsage,
         {{"--json", false, kFlag}, {"--jobs", false}},
         kFolders,
         runCheck},
        {"grep",
         "  grep PATTERN GAMEDIR [PATH...] [--regex] [-i] [-l] [--json]\n"
         "                                    find text or bytes inside the archived files\n",
         kGrepUsage,
         {{"--regex", false, kFlag},
          {"-i", false, kFlag},
          {"--ignore-case", false, kFlag},
          {"-l", false, kFlag},
          {"--files-with-matches", false, kFlag},
          {"--json", false, kFlag}},
         kFiles,
         runGrep},
        {"render",
         "  render MODEL OUT.png [--game GAMEDIR] [--size WxH] [OPTION...]\n"
         "                                    draw a model as the preview shows it\n",
         kRenderUsage, withPictureOptions({{"--game", false}, {"--texture", true}}), kFiles,
         runRender},
        {"render-all",
         "  render-all GAMEDIR DEST [--size WxH] [--jobs N] [OPTION...]\n"
         "                                    draw every model of the archives\n",
         kRenderAllUsage, withPictureOptions({{"--jobs", false}, {"--json", false, kFlag}}),
         kFolders, runRenderAll},
    };
    return table;
}

// Looks through the rows in table order and gives the first whose whole name is equal, letter case
// included: "export" finds export and never export-all, while "Export" or an empty name finds
// nothing. The result points into the static table, so the caller must not delete it and may keep
// it.
const Command* commandNamed(std::string_view name) {
    for (const Command& command : commands()) {
        if (command.name == name)
            return &command;
    }
    // Null means an unknown name, so the caller has to test for it. It does not cover a command
    // this build cannot run: render is found even where its run function is null.
    return nullptr;
}

// Builds the text anew on each call from the synopses, which are appended as they are. Each
// synopsis therefore has to bring its own two-space indent and closing \n. Descriptions start
// after 36 characters: the form of revert is 35 long and leaves room for one space, while that of
// add is 36 long, so its description goes on a line of its own behind 36 spaces.
std::string topLevelUsage() {
    std::string text =
        "usage: vestrel-cli COMMAND [ARGS...]\n"
        "\n"
        "Commands:\n";
    for (const Command& command : commands()) {
        // Asked for each row because the table keeps render and render-all in every build. A row
        // turned down here is missing from the printed list only; its entry stays in the table and
        // can still be looked up.
        if (command.available())
            text += command.synopsis;
    }
    // --names is in no row, so this is the one place in this file that documents it; runCheck
    // reads it as parsed.names rather than through value(). The default code page is typed into
    // the text and has to follow the one really used. The leading \n sets this part off from the
    // last synopsis.
    return text +
           "\n"
           "Every command takes --names CODEPAGE, the code page of the archives' names\n"
           "(windows-1250, the game's own, unless given).\n"
           "Run 'vestrel-cli COMMAND --help' for the details of a command;\n"
           "'vestrel-cli --version' prints the version.\n";
}

}  // namespace vestrel::cli
