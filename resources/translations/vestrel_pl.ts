<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
<context>
    <name>ArchiveEdit</name>
    <message>
        <source>This rewrites the archive %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its original stays kept as %1 from its first change.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its original is kept as %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 surface(s), </source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 triangle(s); </source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>no textures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>textures: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace with image... converts a picture like the texture it replaces.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put it in anyway? No picks another file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace with file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace %1 with %2?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replaced %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Models (*.glb *.gltf *.obj)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The model was not imported:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not imported: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import %1 into %2?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import model into archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Imported %1 as %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Images (*.png *.tga *.bmp *.jpg *.jpeg)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The image was not converted:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not replaced: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace with image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace %1 with %2, converted like it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replaced %1 with %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive was not changed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 failed; %2 is unchanged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 in %2; the original is kept as %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Caption</name>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChangeCommands</name>
    <message>
        <source>Remove %1? The original %2 does not hold it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put %1 back as the original %2 holds it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The original %1 stays as it is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revert to original</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Removed %1 in %2 as %3 holds it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reverted %1 in %2 as %3 holds it</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChangeMarks</name>
    <message>
        <source>No archive has an original (.orig) to compare with</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 file changed</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 files changed</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 added</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 removed</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source> against the originals</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 archive not read whole</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 archives not read whole</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Comparing with the originals...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>holds changed or added files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>added against the original</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>changed against the original</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EntryViewer</name>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 KB (%2 bytes)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 - View</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Cut short: the archive holds only %1 of this file&apos;s %2 bytes. Shown is what it holds.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Not an image this program reads; %1, shown as bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DDS image, %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text, %1, %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>; the first %1 bytes are shown</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Not a model this program reads; %1, shown as bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Version: %1
Vertices: %2 of %3 bytes
Surfaces: %4 (type of the first: %5)
Triangles: %6
Box: %7 to %8</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Tri model, %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not a sound this program plays (%1); %2, shown as bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sound: %1; %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Binary, %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PNG files (*.png)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not saved: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExportFormat</name>
    <message>
        <source>Obj files (*.obj)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X files (*.x)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3ds files (*.3ds)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>glTF binary (*.glb)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>glTF (*.gltf)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FindBar</name>
    <message>
        <source>Find:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hex</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The field holds bytes in hex (&quot;4d 5a 90&quot;) instead of text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not valid hex bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to offset:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1234, 0x4d2 or 4d2h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not an offset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Past the end</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FindInFiles</name>
    <message numerus="yes">
        <source> (%1 of %2 files searched)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Find in files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text to find in the files the tree shows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Regular expression</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ignore case</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bad regular expression: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing to find: </source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>; the regular expression gave up on %1 file (first: %2)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; the regular expression gave up on %1 files (first: %2)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 match</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 matches</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> in %1 file</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> in %1 files</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Searching: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped at </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GameFolder</name>
    <message>
        <source>%1 cannot be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a settings file</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainDialog</name>
    <message>
        <source>Path to KOR&apos;s folder:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The game folder could not be saved: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>&amp;System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Dark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Theme</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recent &amp;models</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recent game &amp;folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find in files...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Filter tree</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Reset view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Changes against the original</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View	F3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add as texture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extract to...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export model as...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace with file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace with image...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import model into archive...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revert to original</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set folder...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open tri-model...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export model...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Unstuff...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Wire On/Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About ...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ModelExport</name>
    <message>
        <source>These files already exist:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to replace them?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export to %1 file failed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exported %1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Export of %1 failed: %2 file(s) not written</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Export to %1 file complited!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ModelPanel</name>
    <message>
        <source>Model not loaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*.tri)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tri models (*.tri)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opened %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not in the game folder&apos;s archives</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have to remove one of textures to add another</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Texture not loaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot be read as a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Textures (*.dds)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OverwriteQuestion</name>
    <message>
        <source>Unstuff</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file is there already:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace it with the one from the archive?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace &amp;all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;kip all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>%1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecentMenus</name>
    <message>
        <source>In the game folder&apos;s archives</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On disk</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SoundView</name>
    <message>
        <source>No sound device: the sound can be seen but not played.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This build plays no sounds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>The sound device cannot play %1 Hz with %2 channels.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message>
        <source>No game folder yet.
Choose the folder that holds
the game&apos;s .stuff archives.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set folder...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 archive, </source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 archives, </source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 entry</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 entries</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Template</name>
    <message>
        <source>Information: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Textures: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vertices: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Count:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TriFile Version: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Box: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Surfaces: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model scale: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Light: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FPS: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vestrel v0.4.0.0
A viewer and unpacker for the game&apos;s archives and models
Export to 3ds is using lib3ds http://www.lib3ds.org/</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The models come from KOR and belong to its maker.
https://www.maker.example.com
https://www.kor-game.example.com</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preparing data...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TextureReplace</name>
    <message>
        <source>Not shown: the texture is not read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In the archive now:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The image, converted like it:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TextureView</name>
    <message>
        <source>Save as PNG...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>8-bit palette (A8R8G8B8)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>8-bit luminance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alpha</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blend the image over the checkerboard by its alpha</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mipmap level shown</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1, %2 x %3 pixels, %4 mipmap levels</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Level %1: %2 x %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TreeCommands</name>
    <message>
        <source>Copied %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Copied %1 paths</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TreeFilter</name>
    <message>
        <source>Filter: ship, *.dds</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 of %2 files</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TreePanel</name>
    <message>
        <source>WTF?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Unstuff</name>
    <message numerus="yes">
        <source>%1 is damaged in its archive: written with zeros in place of %2 missing of its %3 bytes</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 files are damaged in their archives, written with zeros in place of the missing bytes: </source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Unstuffed %1 file to %2</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Unstuffed %1 files to %2</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Unstuffed %1 of %2 file to %3</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Unstuffed %1 of %2 files to %3</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> (%1 replaced)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %1 skipped, already there</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; cancelled, %1 not written</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %1 could not be written</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Unstuffed done</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 of %2 files written to %3.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of them replaced files that were there.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 skipped: they were there already.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Cancelled: %1 files not written.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %2 files could not be written:</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Select folder. The files will be unstuffed there:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not unstuffed: nothing is selected in the tree</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
