# Fails when a file of the windowing layer includes one of the program's
# headers other than the layer's own: the layer knows Qt and nothing of
# archives, models or the application.
# cmake -DROOT=<source folder> -DFILES="app/Dialog.h|app/Dialog.cpp|..." -P CheckLayerIncludes.cmake
cmake_minimum_required(VERSION 3.20)
string(REPLACE "|" ";" files "${FILES}")
set(foreign "")
foreach(file ${files})
    file(STRINGS ${ROOT}/${file} includes REGEX "^#include \"")
    foreach(line ${includes})
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
        # The moc output of the file's own classes (Foo.moc for app/Foo.cpp).
        get_filename_component(stem ${file} NAME_WE)
        if(header STREQUAL "${stem}.moc")
            continue()
        endif()
        if(NOT header IN_LIST files)
            list(APPEND foreign "${file}: ${header}")
        endif()
    endforeach()
endforeach()
if(foreign)
    list(JOIN foreign "\n" text)
    message(FATAL_ERROR "The windowing layer includes the program's headers:\n${text}")
endif()
