# Resources of Vestrel's Windows programs: the icon (resource 128), the
# version information and, for the window, the manifest (common controls 6,
# per-monitor DPI awareness, the UTF-8 code page). The icon is made from the
# PNG files a Linux build draws for the desktop (its `vestrel-icons` target,
# the same drawing as the window's icon): a cross build cannot run Qt.
#
#   vestrel_windows_resources(TARGET FILE_NAME INTERNAL_NAME DESCRIPTION VERSION [MANIFEST])
#   vestrel_window_resources(TARGET)   the window's, with its version record
#
# The window's version is its version record's (resources/templates.json,
# what `vestrel --version` prints); vestrel-cli's is the project's. The two
# must agree.
enable_language(RC)

set(VESTREL_WINDOWS_ICONS "" CACHE PATH
    "The icons a Linux build drew (LINUXBUILD/icons/hicolor), made into the Windows programs' icon")
find_program(VESTREL_CONVERT convert)

set(VESTREL_ICON_SIZES 16 32 48 64 128 256)
set(VESTREL_WINDOWS_ICON ${CMAKE_BINARY_DIR}/windows/vestrel.ico)
set(VESTREL_ICON_PNGS "")
foreach(size ${VESTREL_ICON_SIZES})
    list(APPEND VESTREL_ICON_PNGS ${VESTREL_WINDOWS_ICONS}/${size}x${size}/apps/vestrel.png)
endforeach()
if(NOT VESTREL_WINDOWS_ICONS OR NOT EXISTS ${VESTREL_WINDOWS_ICONS}/256x256/apps/vestrel.png)
    message(FATAL_ERROR "The Windows programs' icon is made from a Linux build's icons: "
        "build its vestrel-icons target and pass -DVESTREL_WINDOWS_ICONS=LINUXBUILD/icons/hicolor "
        "(scripts/windows-test and scripts/build-windows do)")
endif()
if(NOT VESTREL_CONVERT)
    message(FATAL_ERROR "ImageMagick's convert makes the Windows icon: apt install imagemagick")
endif()
# ImageMagick keeps every size as one image of the .ico, the largest as PNG.
add_custom_command(
    OUTPUT ${VESTREL_WINDOWS_ICON}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/windows
    COMMAND ${VESTREL_CONVERT} ${VESTREL_ICON_PNGS} ${VESTREL_WINDOWS_ICON}
    DEPENDS ${VESTREL_ICON_PNGS}
    COMMENT "Making the Windows icon")
add_custom_target(vestrel-windows-icon DEPENDS ${VESTREL_WINDOWS_ICON})

# The window's version record.
file(READ ${CMAKE_SOURCE_DIR}/resources/templates.json VESTREL_TEMPLATES)
string(JSON VESTREL_WINDOW_VERSION GET "${VESTREL_TEMPLATES}" version fileVersion)
string(JSON VESTREL_WINDOW_PRODUCT GET "${VESTREL_TEMPLATES}" version productName)
string(JSON VESTREL_WINDOW_INTERNAL GET "${VESTREL_TEMPLATES}" version internalName)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/resources/templates.json)
if(NOT VESTREL_WINDOW_VERSION STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "The window's version record (resources/templates.json) says "
        "${VESTREL_WINDOW_VERSION}, the project ${PROJECT_VERSION}")
endif()

function(vestrel_windows_resources target file_name internal_name description version)
    cmake_parse_arguments(PARSE_ARGV 5 ARG "MANIFEST" "" "")
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
    set(VESTREL_RC_VERSION ${version})
    string(REPLACE "." "," VESTREL_RC_VERSION_COMMAS ${version})
    set(VESTREL_RC_DESCRIPTION ${description})
    set(VESTREL_RC_INTERNAL_NAME ${internal_name})
    set(VESTREL_RC_FILE_NAME ${file_name})
    set(VESTREL_RC_PRODUCT_NAME ${VESTREL_WINDOW_PRODUCT})
    set(VESTREL_RC_ICON ${VESTREL_WINDOWS_ICON})
    set(VESTREL_RC_MANIFEST "")
    set(depends ${VESTREL_WINDOWS_ICON})
    if(ARG_MANIFEST)
        configure_file(${CMAKE_SOURCE_DIR}/resources/windows/vestrel.manifest.in
            ${dir}/${file_name}.manifest @ONLY)
        # CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST
        set(VESTREL_RC_MANIFEST "1 24 \"${dir}/${file_name}.manifest\"")
        list(APPEND depends ${dir}/${file_name}.manifest)
    endif()
    configure_file(${CMAKE_SOURCE_DIR}/resources/windows/vestrel.rc.in ${dir}/${target}.rc @ONLY)
    set_source_files_properties(${dir}/${target}.rc PROPERTIES OBJECT_DEPENDS "${depends}")
    target_sources(${target} PRIVATE ${dir}/${target}.rc)
    add_dependencies(${target} vestrel-windows-icon)
endfunction()

# The window's: a Windows GUI program's icon, its version record and the manifest.
function(vestrel_window_resources target)
    vestrel_windows_resources(${target} vestrel.exe ${VESTREL_WINDOW_INTERNAL} "Vestrel"
        ${VESTREL_WINDOW_VERSION} MANIFEST)
endfunction()
