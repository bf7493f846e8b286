<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
<context>
    <name>ArchiveEdit</name>
    <message>
        <source>This rewrites the archive %1.</source>
        <translation>Archiwum %1 zostanie zapisane na nowo.</translation>
    </message>
    <message>
        <source>Its original is kept as %1.</source>
        <translation>Jego oryginał zostanie zachowany jako %1.</translation>
    </message>
    <message numerus="yes">
        <source>%1 surface(s), </source>
        <translation>
            <numerusform>%1 powierzchnia, </numerusform>
            <numerusform>%1 powierzchnie, </numerusform>
            <numerusform>%1 powierzchni, </numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 triangle(s); </source>
        <translation>
            <numerusform>%1 trójkąt; </numerusform>
            <numerusform>%1 trójkąty; </numerusform>
            <numerusform>%1 trójkątów; </numerusform>
        </translation>
    </message>
    <message>
        <source>no textures</source>
        <translation>bez tekstur</translation>
    </message>
    <message>
        <source>textures: </source>
        <translation>tekstury: </translation>
    </message>
    <message>
        <source>Warning: </source>
        <translation>Ostrzeżenie: </translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation>Wszystkie pliki (*.*)</translation>
    </message>
    <message>
        <source>Replace with image... converts a picture like the texture it replaces.</source>
        <translation>„Zastąp obrazem...” przekształca obraz tak jak teksturę, którą zastępuje.</translation>
    </message>
    <message>
        <source>Put it in anyway? No picks another file.</source>
        <translation>Wstawić go mimo to? „Nie” pozwala wybrać inny plik.</translation>
    </message>
    <message>
        <source>Replace with file</source>
        <translation>Zastąp plikiem</translation>
    </message>
    <message>
        <source>Replace %1 with %2?</source>
        <translation>Zastąpić %1 plikiem %2?</translation>
    </message>
    <message>
        <source>Replaced %1</source>
        <translation>Zastąpiono %1</translation>
    </message>
    <message>
        <source>Models (*.glb *.gltf *.obj)</source>
        <translation>Modele (*.glb *.gltf *.obj)</translation>
    </message>
    <message>
        <source>The model was not imported:</source>
        <translation>Model nie został zaimportowany:</translation>
    </message>
    <message>
        <source>Not imported: </source>
        <translation>Nie zaimportowano: </translation>
    </message>
    <message>
        <source>Import %1 into %2?</source>
        <translation>Zaimportować %1 do %2?</translation>
    </message>
    <message>
        <source>Import model into archive</source>
        <translation>Importuj model do archiwum</translation>
    </message>
    <message>
        <source>Imported %1 as %2</source>
        <translation>Zaimportowano %1 jako %2</translation>
    </message>
    <message>
        <source>Images (*.png *.tga *.bmp *.jpg *.jpeg)</source>
        <translation>Obrazy (*.png *.tga *.bmp *.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>The image was not converted:</source>
        <translation>Obraz nie został przekształcony:</translation>
    </message>
    <message>
        <source>Nothing was changed.</source>
        <translation>Nic nie zostało zmienione.</translation>
    </message>
    <message>
        <source>Not replaced: </source>
        <translation>Nie zastąpiono: </translation>
    </message>
    <message>
        <source>Replace with image</source>
        <translation>Zastąp obrazem</translation>
    </message>
    <message>
        <source>Replace %1 with %2, converted like it?</source>
        <translation>Zastąpić %1 obrazem %2, przekształconym tak jak on?</translation>
    </message>
    <message>
        <source>Replaced %1 with %2</source>
        <translation>Zastąpiono %1 plikiem %2</translation>
    </message>
    <message>
        <source>The archive was not changed:</source>
        <translation>Archiwum nie zostało zmienione:</translation>
    </message>
    <message>
        <source>%1 failed; %2 is unchanged</source>
        <translation>%1: nie powiodło się; %2 pozostaje bez zmian</translation>
    </message>
    <message>
        <source>%1 in %2; the original is kept as %3</source>
        <translation>%1 w %2; oryginał zachowano jako %3</translation>
    </message>
    <message>
        <source>Its original, kept as %1 at its first change, stays as it is.</source>
        <translation>Jego oryginał, zachowany jako %1 przy pierwszej zmianie, pozostaje bez zmian.</translation>
    </message>
</context>
<context>
    <name>Caption</name>
    <message>
        <source>Error</source>
        <translation>Błąd</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informacja</translation>
    </message>
</context>
<context>
    <name>ChangeCommands</name>
    <message>
        <source>Remove %1? The original %2 does not hold it.</source>
        <translation>Usunąć %1? Oryginał %2 go nie zawiera.</translation>
    </message>
    <message>
        <source>Put %1 back as the original %2 holds it?</source>
        <translation>Przywrócić %1 w postaci z oryginału %2?</translation>
    </message>
    <message>
        <source>The original %1 stays as it is.</source>
        <translation>Oryginał %1 pozostaje bez zmian.</translation>
    </message>
    <message>
        <source>Revert to original</source>
        <translation>Przywróć oryginał</translation>
    </message>
    <message>
        <source>Removed %1 in %2 as %3 holds it</source>
        <translation>Usunięto %1 w %2 zgodnie z %3</translation>
    </message>
    <message>
        <source>Reverted %1 in %2 as %3 holds it</source>
        <translation>Przywrócono %1 w %2 zgodnie z %3</translation>
    </message>
</context>
<context>
    <name>ChangeMarks</name>
    <message>
        <source>No archive has an original (.orig) to compare with</source>
        <translation>Żadne archiwum nie ma oryginału (.orig) do porównania</translation>
    </message>
    <message numerus="yes">
        <source>%1 file changed</source>
        <translation>
            <numerusform>%1 plik zmieniony</numerusform>
            <numerusform>%1 pliki zmienione</numerusform>
            <numerusform>%1 plików zmienionych</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 files changed</source>
        <translation>
            <numerusform>%1 plik zmieniony</numerusform>
            <numerusform>%1 pliki zmienione</numerusform>
            <numerusform>%1 plików zmienionych</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 added</source>
        <translation>
            <numerusform>%1 dodany</numerusform>
            <numerusform>%1 dodane</numerusform>
            <numerusform>%1 dodanych</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 removed</source>
        <translation>
            <numerusform>%1 usunięty</numerusform>
            <numerusform>%1 usunięte</numerusform>
            <numerusform>%1 usuniętych</numerusform>
        </translation>
    </message>
    <message>
        <source> against the originals</source>
        <translation> względem oryginałów</translation>
    </message>
    <message numerus="yes">
        <source>%1 archive not read whole</source>
        <translation>
            <numerusform>%1 archiwum nieodczytane w całości</numerusform>
            <numerusform>%1 archiwa nieodczytane w całości</numerusform>
            <numerusform>%1 archiwów nieodczytanych w całości</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 archives not read whole</source>
        <translation>
            <numerusform>%1 archiwum nieodczytane w całości</numerusform>
            <numerusform>%1 archiwa nieodczytane w całości</numerusform>
            <numerusform>%1 archiwów nieodczytanych w całości</numerusform>
        </translation>
    </message>
    <message>
        <source>Comparing with the originals...</source>
        <translation>Porównywanie z oryginałami...</translation>
    </message>
    <message>
        <source>holds changed or added files</source>
        <translation>zawiera zmienione lub dodane pliki</translation>
    </message>
    <message>
        <source>added against the original</source>
        <translation>dodany względem oryginału</translation>
    </message>
    <message>
        <source>changed against the original</source>
        <translation>zmieniony względem oryginału</translation>
    </message>
</context>
<context>
    <name>EntryViewer</name>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 bajt</numerusform>
            <numerusform>%1 bajty</numerusform>
            <numerusform>%1 bajtów</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 KB (%2 bytes)</source>
        <translation>
            <numerusform>%1 KB (%2 bajt)</numerusform>
            <numerusform>%1 KB (%2 bajty)</numerusform>
            <numerusform>%1 KB (%2 bajtów)</numerusform>
        </translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Otwórz</translation>
    </message>
    <message>
        <source>%1 - View</source>
        <translation>%1 - Podgląd</translation>
    </message>
    <message numerus="yes">
        <source>Cut short: the archive holds only %1 of this file&apos;s %2 bytes. Shown is what it holds.</source>
        <translation>
            <numerusform>Plik ucięty: archiwum zawiera tylko %1 z jego %2 bajtu. Pokazano to, co zawiera.</numerusform>
            <numerusform>Plik ucięty: archiwum zawiera tylko %1 z jego %2 bajtów. Pokazano to, co zawiera.</numerusform>
            <numerusform>Plik ucięty: archiwum zawiera tylko %1 z jego %2 bajtów. Pokazano to, co zawiera.</numerusform>
        </translation>
    </message>
    <message>
        <source>Not an image this program reads; %1, shown as bytes</source>
        <translation>To nie jest obraz, który ten program odczytuje; %1, pokazany jako bajty</translation>
    </message>
    <message>
        <source>DDS image, %1: %2</source>
        <translation>Obraz DDS, %1: %2</translation>
    </message>
    <message>
        <source>Text, %1, %2</source>
        <translation>Tekst, %1, %2</translation>
    </message>
    <message numerus="yes">
        <source>; the first %1 bytes are shown</source>
        <translation>
            <numerusform>; pokazano pierwszy %1 bajt</numerusform>
            <numerusform>; pokazano pierwsze %1 bajty</numerusform>
            <numerusform>; pokazano pierwszych %1 bajtów</numerusform>
        </translation>
    </message>
    <message>
        <source>Not a model this program reads; %1, shown as bytes</source>
        <translation>To nie jest model, który ten program odczytuje; %1, pokazany jako bajty</translation>
    </message>
    <message numerus="yes">
        <source>Version: %1
Vertices: %2 of %3 bytes
Surfaces: %4 (type of the first: %5)
Triangles: %6
Box: %7 to %8</source>
        <translation>
            <numerusform>Wersja: %1
Wierzchołki: %2 po %3 bajcie
Powierzchnie: %4 (typ pierwszej: %5)
Trójkąty: %6
Obwiednia: od %7 do %8</numerusform>
            <numerusform>Wersja: %1
Wierzchołki: %2 po %3 bajty
Powierzchnie: %4 (typ pierwszej: %5)
Trójkąty: %6
Obwiednia: od %7 do %8</numerusform>
            <numerusform>Wersja: %1
Wierzchołki: %2 po %3 bajtów
Powierzchnie: %4 (typ pierwszej: %5)
Trójkąty: %6
Obwiednia: od %7 do %8</numerusform>
        </translation>
    </message>
    <message>
        <source>Tri model, %1</source>
        <translation>Model tri, %1</translation>
    </message>
    <message>
        <source>Not a sound this program plays (%1); %2, shown as bytes</source>
        <translation>To nie jest dźwięk, który ten program odtwarza (%1); %2, pokazany jako bajty</translation>
    </message>
    <message>
        <source>Sound: %1; %2</source>
        <translation>Dźwięk: %1; %2</translation>
    </message>
    <message>
        <source>Binary, %1</source>
        <translation>Dane binarne, %1</translation>
    </message>
    <message>
        <source>PNG files (*.png)</source>
        <translation>Pliki PNG (*.png)</translation>
    </message>
    <message>
        <source>Not saved: </source>
        <translation>Nie zapisano: </translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>Zapisano %1</translation>
    </message>
    <message>
        <source>Edit in image editor...</source>
        <translation>Edytuj w edytorze grafiki...</translation>
    </message>
    <message>
        <source>Opens the texture as PNG in an image editor; every save goes back into the archive</source>
        <translation>Otwiera teksturę jako PNG w edytorze grafiki; każdy zapis wraca do archiwum</translation>
    </message>
    <message>
        <source>; it differs from its original: the slider compares them, O shows the original</source>
        <translation>; różni się od oryginału: suwak je porównuje, O pokazuje oryginał</translation>
    </message>
</context>
<context>
    <name>ExportFormat</name>
    <message>
        <source>Obj files (*.obj)</source>
        <translation>Pliki Obj (*.obj)</translation>
    </message>
    <message>
        <source>X files (*.x)</source>
        <translation>Pliki X (*.x)</translation>
    </message>
    <message>
        <source>3ds files (*.3ds)</source>
        <translation>Pliki 3ds (*.3ds)</translation>
    </message>
    <message>
        <source>glTF binary (*.glb)</source>
        <translation>glTF binarny (*.glb)</translation>
    </message>
    <message>
        <source>glTF (*.gltf)</source>
        <translation>glTF (*.gltf)</translation>
    </message>
</context>
<context>
    <name>ExternalEdits</name>
    <message>
        <source>Not opened for editing: </source>
        <translation>Nie otwarto do edycji: </translation>
    </message>
    <message>
        <source>Editing %1 as %2: every save goes back into the archive</source>
        <translation>Edycja %1 jako %2: każdy zapis wraca do archiwum</translation>
    </message>
    <message>
        <source>Watching %1 as %2 (no program opened it): every save goes back into the archive</source>
        <translation>Obserwowanie %1 jako %2 (żaden program go nie otworzył): każdy zapis wraca do archiwum</translation>
    </message>
    <message>
        <source>Stopped editing: later saves stay on disk</source>
        <translation>Koniec edycji: kolejne zapisy zostają na dysku</translation>
    </message>
    <message>
        <source>Not put back: </source>
        <translation>Nie wstawiono: </translation>
    </message>
    <message>
        <source>%1 is no longer in %2</source>
        <translation>%1 nie ma już w %2</translation>
    </message>
    <message>
        <source>Resize every save of %1 to fit %2 and put it in?</source>
        <translation>Dopasowywać rozmiar każdego zapisu %1 do %2 i wstawiać go?</translation>
    </message>
    <message>
        <source>Edit in image editor</source>
        <translation>Edycja w edytorze grafiki</translation>
    </message>
    <message>
        <source>Put every save of %1 into %2?

This rewrites %3; its original is kept as %4.</source>
        <translation>Wstawiać każdy zapis %1 do %2?

To zapisze na nowo %3; jego oryginał zostaje zachowany jako %4.</translation>
    </message>
    <message>
        <source>Edit in text editor</source>
        <translation>Edycja w edytorze tekstu</translation>
    </message>
    <message>
        <source>Put save %1 of %2 into %3</source>
        <translation>Wstawiono zapis %1 pliku %2 do %3</translation>
    </message>
</context>
<context>
    <name>FindBar</name>
    <message>
        <source>Find:</source>
        <translation>Znajdź:</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>The field holds bytes in hex (&quot;4d 5a 90&quot;) instead of text</source>
        <translation>Pole zawiera bajty szesnastkowo („4d 5a 90”) zamiast tekstu</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Poprzedni</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Następny</translation>
    </message>
    <message>
        <source>Not valid hex bytes</source>
        <translation>Nieprawidłowe bajty szesnastkowe</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nie znaleziono</translation>
    </message>
    <message>
        <source>Go to offset:</source>
        <translation>Przejdź do przesunięcia:</translation>
    </message>
    <message>
        <source>1234, 0x4d2 or 4d2h</source>
        <translation>1234, 0x4d2 lub 4d2h</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Przejdź</translation>
    </message>
    <message>
        <source>Not an offset</source>
        <translation>To nie jest przesunięcie</translation>
    </message>
    <message>
        <source>Past the end</source>
        <translation>Poza końcem</translation>
    </message>
</context>
<context>
    <name>FindInFiles</name>
    <message numerus="yes">
        <source> (%1 of %2 files searched)</source>
        <translation>
            <numerusform> (przeszukano %1 z %2 pliku)</numerusform>
            <numerusform> (przeszukano %1 z %2 plików)</numerusform>
            <numerusform> (przeszukano %1 z %2 plików)</numerusform>
        </translation>
    </message>
    <message>
        <source>Find in files</source>
        <translation>Znajdź w plikach</translation>
    </message>
    <message>
        <source>Text to find in the files the tree shows</source>
        <translation>Tekst do znalezienia w plikach widocznych w drzewie</translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation>&amp;Znajdź</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>&amp;Regular expression</source>
        <translation>&amp;Wyrażenie regularne</translation>
    </message>
    <message>
        <source>&amp;Ignore case</source>
        <translation>&amp;Ignoruj wielkość liter</translation>
    </message>
    <message>
        <source>Bad regular expression: </source>
        <translation>Błędne wyrażenie regularne: </translation>
    </message>
    <message>
        <source>Nothing to find: </source>
        <translation>Nie ma czego szukać: </translation>
    </message>
    <message numerus="yes">
        <source>; the regular expression gave up on %1 file (first: %2)</source>
        <translation>
            <numerusform>; wyrażenie regularne poddało się w %1 pliku (pierwszy: %2)</numerusform>
            <numerusform>; wyrażenie regularne poddało się w %1 plikach (pierwszy: %2)</numerusform>
            <numerusform>; wyrażenie regularne poddało się w %1 plikach (pierwszy: %2)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; the regular expression gave up on %1 files (first: %2)</source>
        <translation>
            <numerusform>; wyrażenie regularne poddało się w %1 pliku (pierwszy: %2)</numerusform>
            <numerusform>; wyrażenie regularne poddało się w %1 plikach (pierwszy: %2)</numerusform>
            <numerusform>; wyrażenie regularne poddało się w %1 plikach (pierwszy: %2)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 match</source>
        <translation>
            <numerusform>%1 trafienie</numerusform>
            <numerusform>%1 trafienia</numerusform>
            <numerusform>%1 trafień</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 matches</source>
        <translation>
            <numerusform>%1 trafienie</numerusform>
            <numerusform>%1 trafienia</numerusform>
            <numerusform>%1 trafień</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> in %1 file</source>
        <translation>
            <numerusform> w %1 pliku</numerusform>
            <numerusform> w %1 plikach</numerusform>
            <numerusform> w %1 plikach</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> in %1 files</source>
        <translation>
            <numerusform> w %1 pliku</numerusform>
            <numerusform> w %1 plikach</numerusform>
            <numerusform> w %1 plikach</numerusform>
        </translation>
    </message>
    <message>
        <source>Searching: </source>
        <translation>Szukanie: </translation>
    </message>
    <message>
        <source>Stopped at </source>
        <translation>Zatrzymano przy: </translation>
    </message>
    <message>
        <source>Cancelled: </source>
        <translation>Anulowano: </translation>
    </message>
    <message>
        <source>Search &amp;every file</source>
        <translation>Szukaj we &amp;wszystkich plikach</translation>
    </message>
    <message>
        <source>Search all the archives&apos; files, not only those the tree&apos;s filter shows</source>
        <translation>Przeszukaj wszystkie pliki archiwów, nie tylko te, które pokazuje filtr drzewa</translation>
    </message>
    <message numerus="yes">
        <source> (searched %1 of %2 files: the tree&apos;s filter &apos;%3&apos;)</source>
        <translation>
            <numerusform> (przeszukano %1 z %2 pliku: filtr drzewa „%3”)</numerusform>
            <numerusform> (przeszukano %1 z %2 plików: filtr drzewa „%3”)</numerusform>
            <numerusform> (przeszukano %1 z %2 plików: filtr drzewa „%3”)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GameFolder</name>
    <message>
        <source>%1 cannot be written</source>
        <translation>nie można zapisać %1</translation>
    </message>
    <message>
        <source>%1 is not a settings file</source>
        <translation>%1 nie jest plikiem ustawień</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>Open a model from disk</source>
        <translation>Otwórz model z dysku</translation>
    </message>
    <message>
        <source>Export the model</source>
        <translation>Eksportuj model</translation>
    </message>
    <message>
        <source>Unstuff the selected files and folders</source>
        <translation>Wypakuj zaznaczone pliki i foldery</translation>
    </message>
    <message>
        <source>Wireframe on or off</source>
        <translation>Siatka włączona lub wyłączona</translation>
    </message>
    <message>
        <source>Reset the preview&apos;s view</source>
        <translation>Resetuj widok podglądu</translation>
    </message>
    <message>
        <source>Filter the tree (Down goes into the tree, Escape empties it)</source>
        <translation>Filtruj drzewo (strzałka w dół przechodzi do drzewa, Escape czyści pole)</translation>
    </message>
    <message>
        <source>Find in files (Down goes to the matches)</source>
        <translation>Znajdź w plikach (strzałka w dół przechodzi do wyników)</translation>
    </message>
    <message>
        <source>About</source>
        <translation>O programie</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Zakończ</translation>
    </message>
    <message>
        <source>Close the program (in a viewer: close the viewer)</source>
        <translation>Zamknij program (w podglądzie: zamknij podgląd)</translation>
    </message>
    <message>
        <source>Open the selected model</source>
        <translation>Otwórz zaznaczony model</translation>
    </message>
    <message>
        <source>Open or close the selected folder</source>
        <translation>Rozwiń lub zwiń zaznaczony folder</translation>
    </message>
    <message>
        <source>View the selected file; in the viewer, find the next</source>
        <translation>Podgląd zaznaczonego pliku; w podglądzie: znajdź następny</translation>
    </message>
    <message>
        <source>The selected file&apos;s menu</source>
        <translation>Menu zaznaczonego pliku</translation>
    </message>
    <message>
        <source>Select every item of the tree</source>
        <translation>Zaznacz wszystkie elementy drzewa</translation>
    </message>
    <message>
        <source>Find in the text or the bytes</source>
        <translation>Znajdź w tekście lub w bajtach</translation>
    </message>
    <message>
        <source>Go to an offset of the bytes</source>
        <translation>Przejdź do przesunięcia w bajtach</translation>
    </message>
    <message>
        <source>Close the viewer</source>
        <translation>Zamknij podgląd</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>Skróty klawiszowe</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Klawisze</translation>
    </message>
    <message>
        <source>What they do</source>
        <translation>Działanie</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Zamknij</translation>
    </message>
    <message>
        <source>The user guide is not installed with this copy of the program.</source>
        <translation>Podręcznik użytkownika nie jest zainstalowany z tą kopią programu.</translation>
    </message>
    <message>
        <source>User guide</source>
        <translation>Podręcznik użytkownika</translation>
    </message>
    <message>
        <source>No program of the desktop opens %1.</source>
        <translation>Żaden program pulpitu nie otwiera %1.</translation>
    </message>
</context>
<context>
    <name>MainDialog</name>
    <message>
        <source>Path to KOR&apos;s folder:</source>
        <translation>Ścieżka do folderu KOR:</translation>
    </message>
    <message>
        <source>The game folder could not be saved: </source>
        <translation>Nie udało się zapisać folderu gry: </translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>Nie można otworzyć %1: %2</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>Recent &amp;models</source>
        <translation>Ostatnie &amp;modele</translation>
    </message>
    <message>
        <source>Recent game &amp;folders</source>
        <translation>Ostatnie &amp;foldery gry</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Edycja</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Widok</translation>
    </message>
    <message>
        <source>Find in files...</source>
        <translation>Znajdź w plikach...</translation>
    </message>
    <message>
        <source>&amp;Filter tree</source>
        <translation>&amp;Filtruj drzewo</translation>
    </message>
    <message>
        <source>&amp;Reset view</source>
        <translation>&amp;Resetuj widok</translation>
    </message>
    <message>
        <source>&amp;Changes against the original</source>
        <translation>&amp;Zmiany względem oryginału</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Otwórz</translation>
    </message>
    <message>
        <source>View	F3</source>
        <translation>Podgląd	F3</translation>
    </message>
    <message>
        <source>Add as texture</source>
        <translation>Dodaj jako teksturę</translation>
    </message>
    <message>
        <source>Extract to...</source>
        <translation>Wypakuj do...</translation>
    </message>
    <message>
        <source>Export model as...</source>
        <translation>Eksportuj model jako...</translation>
    </message>
    <message>
        <source>Replace with file...</source>
        <translation>Zastąp plikiem...</translation>
    </message>
    <message>
        <source>Replace with image...</source>
        <translation>Zastąp obrazem...</translation>
    </message>
    <message>
        <source>Import model into archive...</source>
        <translation>Importuj model do archiwum...</translation>
    </message>
    <message>
        <source>Revert to original</source>
        <translation>Przywróć oryginał</translation>
    </message>
    <message>
        <source>Copy path</source>
        <translation>Kopiuj ścieżkę</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Plik</translation>
    </message>
    <message>
        <source>Set folder...</source>
        <translation>&amp;Ustaw folder...</translation>
    </message>
    <message>
        <source>&amp;Open tri-model...</source>
        <translation>&amp;Otwórz model tri...</translation>
    </message>
    <message>
        <source>&amp;Export model...</source>
        <translation>&amp;Eksportuj model...</translation>
    </message>
    <message>
        <source>&amp;Unstuff...</source>
        <translation>&amp;Wypakuj...</translation>
    </message>
    <message>
        <source>&amp;Wire On/Off</source>
        <translation>&amp;Siatka wł./wył.</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Zakończ</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Pomo&amp;c</translation>
    </message>
    <message>
        <source>&amp;About ...</source>
        <translation>&amp;O programie...</translation>
    </message>
    <message>
        <source>&amp;System</source>
        <translation>&amp;Systemowy</translation>
    </message>
    <message>
        <source>&amp;Light</source>
        <translation>&amp;Jasny</translation>
    </message>
    <message>
        <source>&amp;Dark</source>
        <translation>&amp;Ciemny</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Język</translation>
    </message>
    <message>
        <source>&amp;Theme</source>
        <translation>&amp;Motyw</translation>
    </message>
    <message>
        <source>&amp;Textures named after the model</source>
        <translation>&amp;Tekstury nazwane od modelu</translation>
    </message>
    <message>
        <source>Named textures on every model &amp;opened</source>
        <translation>Nazwane tekstury przy każdym &amp;otwarciu modelu</translation>
    </message>
    <message>
        <source>&amp;Keyboard shortcuts</source>
        <translation>&amp;Skróty klawiszowe</translation>
    </message>
    <message>
        <source>&amp;User guide</source>
        <translation>&amp;Podręcznik użytkownika</translation>
    </message>
    <message>
        <source>Only a model (.tri) opens in the preview</source>
        <translation>W podglądzie otwiera się tylko model (.tri)</translation>
    </message>
    <message>
        <source>A folder has nothing to view; choose a file</source>
        <translation>Folder nie ma podglądu; wybierz plik</translation>
    </message>
    <message>
        <source>Open a model first, then choose its textures (.dds)</source>
        <translation>Najpierw otwórz model, potem wybierz jego tekstury (.dds)</translation>
    </message>
    <message>
        <source>Only a model (.tri) exports</source>
        <translation>Eksportuje się tylko model (.tri)</translation>
    </message>
    <message>
        <source>A folder is not replaced; choose a file</source>
        <translation>Folderu się nie zastępuje; wybierz plik</translation>
    </message>
    <message>
        <source>Only a texture (.dds) is replaced with an image</source>
        <translation>Obrazem zastępuje się tylko teksturę (.dds)</translation>
    </message>
    <message>
        <source>Only a model (.tri) is replaced by an imported one</source>
        <translation>Importowanym modelem zastępuje się tylko model (.tri)</translation>
    </message>
    <message>
        <source>Only a file changed or added since its archive&apos;s original (.orig) goes back</source>
        <translation>Przywraca się tylko plik zmieniony lub dodany od oryginału archiwum (.orig)</translation>
    </message>
    <message>
        <source>Edit in image editor...</source>
        <translation>Edytuj w edytorze grafiki...</translation>
    </message>
    <message>
        <source>Only a texture (.dds) opens in an image editor</source>
        <translation>W edytorze grafiki otwiera się tylko tekstura (.dds)</translation>
    </message>
    <message>
        <source>Edit in text editor...</source>
        <translation>Edytuj w edytorze tekstu...</translation>
    </message>
    <message>
        <source>Only a file read as text opens in a text editor</source>
        <translation>W edytorze tekstu otwiera się tylko plik czytany jako tekst</translation>
    </message>
    <message>
        <source>Stop editing</source>
        <translation>Zakończ edycję</translation>
    </message>
    <message>
        <source>No file is out in an editor</source>
        <translation>Żaden plik nie jest otwarty w edytorze</translation>
    </message>
</context>
<context>
    <name>ModelExport</name>
    <message>
        <source>These files already exist:</source>
        <translation>Te pliki już istnieją:</translation>
    </message>
    <message>
        <source>Do you want to replace them?</source>
        <translation>Czy chcesz je zastąpić?</translation>
    </message>
    <message>
        <source>Export to %1 file failed:</source>
        <translation>Eksport do pliku %1 nie powiódł się:</translation>
    </message>
    <message>
        <source>Export model</source>
        <translation>Eksport modelu</translation>
    </message>
    <message>
        <source>Exported %1 to %2</source>
        <translation>Wyeksportowano %1 do %2</translation>
    </message>
    <message numerus="yes">
        <source>Export of %1 failed: %2 file(s) not written</source>
        <translation>
            <numerusform>Eksport %1 nie powiódł się: %2 plik niezapisany</numerusform>
            <numerusform>Eksport %1 nie powiódł się: %2 pliki niezapisane</numerusform>
            <numerusform>Eksport %1 nie powiódł się: %2 plików niezapisanych</numerusform>
        </translation>
    </message>
    <message>
        <source>Export to %1 file complited!</source>
        <translation>Eksport do pliku %1 zakończony!</translation>
    </message>
</context>
<context>
    <name>ModelPanel</name>
    <message>
        <source>Model not loaded</source>
        <translation>Model nie został wczytany</translation>
    </message>
    <message>
        <source>All files (*.tri)</source>
        <translation>Wszystkie pliki (*.tri)</translation>
    </message>
    <message>
        <source>Tri models (*.tri)</source>
        <translation>Modele tri (*.tri)</translation>
    </message>
    <message>
        <source>Opened %1</source>
        <translation>Otwarto %1</translation>
    </message>
    <message>
        <source>not in the game folder&apos;s archives</source>
        <translation>nie ma go w archiwach folderu gry</translation>
    </message>
    <message>
        <source>You have to remove one of textures to add another</source>
        <translation>Musisz usunąć jedną z tekstur, aby dodać kolejną</translation>
    </message>
    <message>
        <source>Texture not loaded</source>
        <translation>Tekstura nie została wczytana</translation>
    </message>
    <message>
        <source>cannot be read as a file</source>
        <translation>nie można go odczytać jako pliku</translation>
    </message>
    <message>
        <source>Textures (*.dds)</source>
        <translation>Tekstury (*.dds)</translation>
    </message>
    <message>
        <source>A texture&apos;s file name (.dds): Add puts it on the next surface, found in the archives or beside the model on disk</source>
        <translation>Nazwa pliku tekstury (.dds): Dodaj nakłada ją na następną powierzchnię; szukana w archiwach lub obok modelu na dysku</translation>
    </message>
    <message>
        <source>Choose a texture (.dds) on disk</source>
        <translation>Wybierz teksturę (.dds) z dysku</translation>
    </message>
    <message>
        <source>Where the light comes from, turned around the model (0 to 360 degrees)</source>
        <translation>Skąd pada światło, obracane wokół modelu (od 0 do 360 stopni)</translation>
    </message>
    <message>
        <source>Opened %1; %2 is named after this model: Ctrl+T puts it on</source>
        <translation>Otwarto %1; %2 ma nazwę od tego modelu: Ctrl+T ją nakłada</translation>
    </message>
    <message numerus="yes">
        <source>Opened %1; %2 and %3 more are named after this model: Ctrl+T puts them on</source>
        <translation>
            <numerusform>Otwarto %1; %2 i jeszcze %3 mają nazwy od tego modelu: Ctrl+T je nakłada</numerusform>
            <numerusform>Otwarto %1; %2 i jeszcze %3 mają nazwy od tego modelu: Ctrl+T je nakłada</numerusform>
            <numerusform>Otwarto %1; %2 i jeszcze %3 mają nazwy od tego modelu: Ctrl+T je nakłada</numerusform>
        </translation>
    </message>
    <message>
        <source>No texture in the archives is named after this model</source>
        <translation>Żadna tekstura w archiwach nie ma nazwy od tego modelu</translation>
    </message>
    <message>
        <source>Put on %1, named after %2</source>
        <translation>Nałożono %1, nazwane od %2</translation>
    </message>
</context>
<context>
    <name>OverwriteQuestion</name>
    <message>
        <source>This file is there already:</source>
        <translation>Ten plik już tam jest:</translation>
    </message>
    <message>
        <source>Replace it with the one from the archive?</source>
        <translation>Zastąpić go plikiem z archiwum?</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Zastąp</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>&amp;Pomiń</translation>
    </message>
    <message>
        <source>Replace &amp;all</source>
        <translation>Zastąp &amp;wszystkie</translation>
    </message>
    <message>
        <source>S&amp;kip all</source>
        <translation>Po&amp;miń wszystkie</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>Unstuff</source>
        <translation>Wypakowywanie</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 z %2</translation>
    </message>
</context>
<context>
    <name>RecentMenus</name>
    <message>
        <source>In the game folder&apos;s archives</source>
        <translation>W archiwach folderu gry</translation>
    </message>
    <message>
        <source>On disk</source>
        <translation>Na dysku</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(brak)</translation>
    </message>
</context>
<context>
    <name>SoundView</name>
    <message>
        <source>No sound device: the sound can be seen but not played.</source>
        <translation>Brak urządzenia dźwiękowego: dźwięk można obejrzeć, ale nie odtworzyć.</translation>
    </message>
    <message>
        <source>This build plays no sounds.</source>
        <translation>Ta wersja programu nie odtwarza dźwięków.</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Odtwórz</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Zatrzymaj</translation>
    </message>
    <message numerus="yes">
        <source>The sound device cannot play %1 Hz with %2 channels.</source>
        <translation>
            <numerusform>Urządzenie dźwiękowe nie odtworzy %1 Hz z %2 kanałem.</numerusform>
            <numerusform>Urządzenie dźwiękowe nie odtworzy %1 Hz z %2 kanałami.</numerusform>
            <numerusform>Urządzenie dźwiękowe nie odtworzy %1 Hz z %2 kanałami.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message>
        <source>No game folder yet.
Choose the folder that holds
the game&apos;s .stuff archives.</source>
        <translation>Nie wybrano jeszcze folderu gry.
Wybierz folder, w którym są
archiwa .stuff gry.</translation>
    </message>
    <message>
        <source>Set folder...</source>
        <translation>Ustaw folder...</translation>
    </message>
    <message>
        <source>In %1</source>
        <translation>W %1</translation>
    </message>
    <message numerus="yes">
        <source>%1 archive, </source>
        <translation>
            <numerusform>%1 archiwum, </numerusform>
            <numerusform>%1 archiwa, </numerusform>
            <numerusform>%1 archiwów, </numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 archives, </source>
        <translation>
            <numerusform>%1 archiwum, </numerusform>
            <numerusform>%1 archiwa, </numerusform>
            <numerusform>%1 archiwów, </numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 entry</source>
        <translation>
            <numerusform>%1 wpis</numerusform>
            <numerusform>%1 wpisy</numerusform>
            <numerusform>%1 wpisów</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 entries</source>
        <translation>
            <numerusform>%1 wpis</numerusform>
            <numerusform>%1 wpisy</numerusform>
            <numerusform>%1 wpisów</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 bajt</numerusform>
            <numerusform>%1 bajty</numerusform>
            <numerusform>%1 bajtów</numerusform>
        </translation>
    </message>
    <message>
        <source>No .stuff archives in %1.
Choose the folder that holds
the game&apos;s .stuff archives.</source>
        <translation>Brak archiwów .stuff w %1.
Wybierz folder z archiwami
.stuff gry.</translation>
    </message>
    <message>
        <source>The archives in %1 hold no files.</source>
        <translation>Archiwa w %1 nie zawierają plików.</translation>
    </message>
</context>
<context>
    <name>Template</name>
    <message>
        <source>Information: </source>
        <translation>Informacje: </translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Dodaj</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Usuń</translation>
    </message>
    <message>
        <source>Textures: </source>
        <translation>Tekstury: </translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Rozm.:</translation>
    </message>
    <message>
        <source>Vertices: </source>
        <translation>Wierzchołki: </translation>
    </message>
    <message>
        <source>Count:</source>
        <translation>Liczba:</translation>
    </message>
    <message>
        <source>TriFile Version: </source>
        <translation>Wersja TriFile: </translation>
    </message>
    <message>
        <source>Max:</source>
        <translation>Max:</translation>
    </message>
    <message>
        <source>Box: </source>
        <translation>Obwiednia: </translation>
    </message>
    <message>
        <source>Min:</source>
        <translation>Min:</translation>
    </message>
    <message>
        <source>Surfaces: </source>
        <translation>Powierzchnie: </translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <source>Model scale: </source>
        <translation>Skala modelu: </translation>
    </message>
    <message>
        <source>Light: </source>
        <translation>Światło: </translation>
    </message>
    <message>
        <source>FPS: </source>
        <translation>FPS: </translation>
    </message>
    <message>
        <source>About</source>
        <translation>O programie</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Vestrel v0.4.0.0
A viewer and unpacker for the game&apos;s archives and models
Export to 3ds is using lib3ds http://www.lib3ds.org/</source>
        <translation>Vestrel v0.4.0.0
Przeglądarka archiwów i modeli gry oraz program do ich wypakowywania
Eksport do 3ds korzysta z lib3ds http://www.lib3ds.org/</translation>
    </message>
    <message>
        <source>The models come from KOR and belong to its maker.
https://www.maker.example.com
https://www.kor-game.example.com</source>
        <translation>Modele pochodzą z gry KOR i należą do jej twórcy.
https://www.maker.example.com
https://www.kor-game.example.com</translation>
    </message>
    <message>
        <source>Preparing data...</source>
        <translation>Przygotowywanie danych...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
</context>
<context>
    <name>TextureReplace</name>
    <message>
        <source>Not shown: the texture is not read</source>
        <translation>Nie pokazano: tekstury nie odczytano</translation>
    </message>
    <message>
        <source>In the archive now:</source>
        <translation>Teraz w archiwum:</translation>
    </message>
    <message>
        <source>The image, converted like it:</source>
        <translation>Obraz przekształcony tak jak ona:</translation>
    </message>
    <message>
        <source>&amp;Normal map: filter the mipmaps as vectors, not as colour</source>
        <translation>&amp;Mapa normalnych: filtruj mipmapy jako wektory, nie jako kolor</translation>
    </message>
</context>
<context>
    <name>TextureSlotList</name>
    <message>
        <source>%1: (none)</source>
        <translation>%1: (brak)</translation>
    </message>
    <message>
        <source>%1: %2 (failed: %3)</source>
        <translation>%1: %2 (błąd: %3)</translation>
    </message>
</context>
<context>
    <name>TextureView</name>
    <message>
        <source>Save as PNG...</source>
        <translation>Zapisz jako PNG...</translation>
    </message>
    <message>
        <source>8-bit palette (A8R8G8B8)</source>
        <translation>8-bitowa paleta (A8R8G8B8)</translation>
    </message>
    <message>
        <source>8-bit luminance</source>
        <translation>8-bitowa luminancja</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>nieznany</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Dopasuj</translation>
    </message>
    <message>
        <source>Alpha</source>
        <translation>Alfa</translation>
    </message>
    <message>
        <source>Blend the image over the checkerboard by its alpha</source>
        <translation>Nałóż obraz na szachownicę według jego kanału alfa</translation>
    </message>
    <message>
        <source>The mipmap level shown</source>
        <translation>Pokazany poziom mipmapy</translation>
    </message>
    <message numerus="yes">
        <source>%1, %2 x %3 pixels, %4 mipmap levels</source>
        <translation>
            <numerusform>%1, %2 x %3 pikseli, %4 poziom mipmap</numerusform>
            <numerusform>%1, %2 x %3 pikseli, %4 poziomy mipmap</numerusform>
            <numerusform>%1, %2 x %3 pikseli, %4 poziomów mipmap</numerusform>
        </translation>
    </message>
    <message>
        <source>Level %1: %2 x %3</source>
        <translation>Poziom %1: %2 x %3</translation>
    </message>
    <message>
        <source>%1, %2 x %3 pixels, %4 mipmap level</source>
        <translation>%1, %2 x %3 pikseli, %4 poziom mipmap</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Oryginał</translation>
    </message>
    <message>
        <source>The original left of the line, the texture as it is now right of it</source>
        <translation>Oryginał na lewo od linii, tekstura w obecnej postaci na prawo od niej</translation>
    </message>
    <message>
        <source>Changed</source>
        <translation>Zmieniona</translation>
    </message>
    <message>
        <source>Original (O)</source>
        <translation>Oryginał (O)</translation>
    </message>
    <message>
        <source>Show the original whole (O flips)</source>
        <translation>Pokaż cały oryginał (O przełącza)</translation>
    </message>
</context>
<context>
    <name>TreeCommands</name>
    <message>
        <source>Copied %1</source>
        <translation>Skopiowano %1</translation>
    </message>
    <message numerus="yes">
        <source>Copied %1 paths</source>
        <translation>
            <numerusform>Skopiowano %1 ścieżkę</numerusform>
            <numerusform>Skopiowano %1 ścieżki</numerusform>
            <numerusform>Skopiowano %1 ścieżek</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TreeFilter</name>
    <message>
        <source>Filter: ship, *.dds</source>
        <translation>Filtr: ship, *.dds</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %2 files</source>
        <translation>
            <numerusform>%1 z %2 pliku</numerusform>
            <numerusform>%1 z %2 plików</numerusform>
            <numerusform>%1 z %2 plików</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TreePanel</name>
    <message>
        <source>WTF?</source>
        <translation>WTF?</translation>
    </message>
</context>
<context>
    <name>Unstuff</name>
    <message numerus="yes">
        <source>%1 is damaged in its archive: written with zeros in place of %2 missing of its %3 bytes</source>
        <translation>
            <numerusform>%1 jest uszkodzony w swoim archiwum: zapisano zera w miejsce brakujących %2 z jego %3 bajtu</numerusform>
            <numerusform>%1 jest uszkodzony w swoim archiwum: zapisano zera w miejsce brakujących %2 z jego %3 bajtów</numerusform>
            <numerusform>%1 jest uszkodzony w swoim archiwum: zapisano zera w miejsce brakujących %2 z jego %3 bajtów</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 files are damaged in their archives, written with zeros in place of the missing bytes: </source>
        <translation>
            <numerusform>%1 plik jest uszkodzony w swoim archiwum, zapisano zera w miejsce brakujących bajtów: </numerusform>
            <numerusform>%1 pliki są uszkodzone w swoich archiwach, zapisano zera w miejsce brakujących bajtów: </numerusform>
            <numerusform>%1 plików jest uszkodzonych w swoich archiwach, zapisano zera w miejsce brakujących bajtów: </numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Unstuffed %1 file to %2</source>
        <translation>
            <numerusform>Wypakowano %1 plik do %2</numerusform>
            <numerusform>Wypakowano %1 pliki do %2</numerusform>
            <numerusform>Wypakowano %1 plików do %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Unstuffed %1 files to %2</source>
        <translation>
            <numerusform>Wypakowano %1 plik do %2</numerusform>
            <numerusform>Wypakowano %1 pliki do %2</numerusform>
            <numerusform>Wypakowano %1 plików do %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Unstuffed %1 of %2 file to %3</source>
        <translation>
            <numerusform>Wypakowano %1 z %2 pliku do %3</numerusform>
            <numerusform>Wypakowano %1 z %2 plików do %3</numerusform>
            <numerusform>Wypakowano %1 z %2 plików do %3</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Unstuffed %1 of %2 files to %3</source>
        <translation>
            <numerusform>Wypakowano %1 z %2 pliku do %3</numerusform>
            <numerusform>Wypakowano %1 z %2 plików do %3</numerusform>
            <numerusform>Wypakowano %1 z %2 plików do %3</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> (%1 replaced)</source>
        <translation>
            <numerusform> (%1 zastąpiony)</numerusform>
            <numerusform> (%1 zastąpione)</numerusform>
            <numerusform> (%1 zastąpionych)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %1 skipped, already there</source>
        <translation>
            <numerusform>; %1 pominięty, już tam był</numerusform>
            <numerusform>; %1 pominięte, już tam były</numerusform>
            <numerusform>; %1 pominiętych, już tam były</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; cancelled, %1 not written</source>
        <translation>
            <numerusform>; anulowano, %1 niezapisany</numerusform>
            <numerusform>; anulowano, %1 niezapisane</numerusform>
            <numerusform>; anulowano, %1 niezapisanych</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %1 could not be written</source>
        <translation>
            <numerusform>; %1 nie dał się zapisać</numerusform>
            <numerusform>; %1 nie dały się zapisać</numerusform>
            <numerusform>; %1 nie dało się zapisać</numerusform>
        </translation>
    </message>
    <message>
        <source>Unstuffed done</source>
        <translation>Wypakowywanie zakończone</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %2 files written to %3.</source>
        <translation>
            <numerusform>Zapisano %1 z %2 pliku w %3.</numerusform>
            <numerusform>Zapisano %1 z %2 plików w %3.</numerusform>
            <numerusform>Zapisano %1 z %2 plików w %3.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of them replaced files that were there.</source>
        <translation>
            <numerusform>%1 z nich zastąpił plik, który już tam był.</numerusform>
            <numerusform>%1 z nich zastąpiły pliki, które już tam były.</numerusform>
            <numerusform>%1 z nich zastąpiło pliki, które już tam były.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 skipped: they were there already.</source>
        <translation>
            <numerusform>%1 pominięty: już tam był.</numerusform>
            <numerusform>%1 pominięte: już tam były.</numerusform>
            <numerusform>%1 pominiętych: już tam były.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Cancelled: %1 files not written.</source>
        <translation>
            <numerusform>Anulowano: %1 plik niezapisany.</numerusform>
            <numerusform>Anulowano: %1 pliki niezapisane.</numerusform>
            <numerusform>Anulowano: %1 plików niezapisanych.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %2 files could not be written:</source>
        <translation>
            <numerusform>Nie udało się zapisać %1 z %2 pliku:</numerusform>
            <numerusform>Nie udało się zapisać %1 z %2 plików:</numerusform>
            <numerusform>Nie udało się zapisać %1 z %2 plików:</numerusform>
        </translation>
    </message>
    <message>
        <source>Select folder. The files will be unstuffed there:</source>
        <translation>Wybierz folder. Pliki zostaną tam wypakowane:</translation>
    </message>
    <message>
        <source>Not unstuffed: nothing is selected in the tree</source>
        <translation>Nie wypakowano: w drzewie nic nie jest zaznaczone</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %2 file written to %3.</source>
        <translation>
            <numerusform>Zapisano %1 z %2 pliku do %3.</numerusform>
            <numerusform>Zapisano %1 z %2 plików do %3.</numerusform>
            <numerusform>Zapisano %1 z %2 plików do %3.</numerusform>
        </translation>
    </message>
    <message>
        <source>1 of them replaced a file that was there.</source>
        <translation>1 z nich zastąpił istniejący plik.</translation>
    </message>
    <message>
        <source>1 skipped: it was there already.</source>
        <translation>1 pominięto: już istniał.</translation>
    </message>
    <message>
        <source>Cancelled: 1 file not written.</source>
        <translation>Anulowano: 1 plik niezapisany.</translation>
    </message>
</context>
</TS>
