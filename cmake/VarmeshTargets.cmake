# Shared settings for the project's own targets.

# Strict warnings on the code we write.
function(varmesh_target_defaults target)
    # GCC 12's maybe-uninitialized fires on std::optional of Qt containers at -O2 where no value
    # is read uninitialised; it stays a warning.
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-error=maybe-uninitialized)
    target_compile_definitions(${target} PRIVATE
        QT_NO_KEYWORDS
        QT_USE_QSTRINGBUILDER)
endfunction()

# Adds sources to libvarmesh_app (the application logic, subsystems 1-8).
function(varmesh_add_app_sources)
    target_sources(varmesh_app PRIVATE ${ARGN})
endfunction()

# A feature area's QML module, URI Varmesh.<Area>, compiled ahead of time into a static
# library and linked, with its plug-in, into libvarmesh_app. The module's library holds its
# QML files and the C++ types registered with QML (page states, QML singletons); everything
# else goes into libvarmesh_app with varmesh_add_app_sources. The module's references into
# the rest of the app are resolved when libvarmesh_app is linked.
#   varmesh_add_qml_area(<target> URI <uri> [SOURCES ...] [QML_FILES ...] [RESOURCES ...]
#                        [DEPENDENCIES ...] [LIBRARIES ...])
function(varmesh_add_qml_area target)
    cmake_parse_arguments(ARG "" "URI" "SOURCES;QML_FILES;RESOURCES;DEPENDENCIES;LIBRARIES" ${ARGN})
    string(REPLACE "." "/" uri_path "${ARG_URI}")
    qt_add_library(${target} STATIC)
    varmesh_target_defaults(${target})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/app")
    target_link_libraries(${target} PRIVATE varmesh_app_usage)
    qt_add_qml_module(${target}
        URI ${ARG_URI}
        VERSION 1.0
        RESOURCE_PREFIX "/"
        OUTPUT_DIRECTORY "${VARMESH_QML_OUTPUT_DIR}/${uri_path}"
        SOURCES ${ARG_SOURCES}
        QML_FILES ${ARG_QML_FILES}
        RESOURCES ${ARG_RESOURCES}
        DEPENDENCIES QtQuick ${ARG_DEPENDENCIES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
    string(REPLACE "." "_" plugin_class "${ARG_URI}")
    set_property(GLOBAL APPEND PROPERTY VARMESH_QML_PLUGIN_TARGETS ${target}plugin)
    set_property(GLOBAL APPEND PROPERTY VARMESH_QML_PLUGIN_CLASSES ${plugin_class}Plugin)
endfunction()

# A QtTest executable run by ctest on the offscreen platform.
#   varmesh_add_test(<name> SOURCES ... [LIBRARIES ...] [LABELS ...] [TIMEOUT seconds])
function(varmesh_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBRARIES;LABELS" ${ARGN})
    qt_add_executable(${name} ${ARG_SOURCES})
    varmesh_target_defaults(${name})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBRARIES})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    # Qt's default is the absolute build directory, which would tie the object to one checkout;
    # the tests find their data through VARMESH_SOURCE_DIR instead.
    set_target_properties(${name} PROPERTIES QT_TESTCASE_BUILDDIR ".")
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        LABELS "${ARG_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;VARMESH_SOURCE_DIR=${PROJECT_SOURCE_DIR};VARMESH_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# Adds every directory below the current one that matches `pattern` (e.g. "*/*") and has a
# CMakeLists.txt, so areas can be added without touching a shared list.
function(varmesh_add_subdirectories pattern)
    file(GLOB lists RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/${pattern}/CMakeLists.txt")
    list(SORT lists)
    foreach(list_file IN LISTS lists)
        get_filename_component(dir "${list_file}" DIRECTORY)
        add_subdirectory("${dir}")
    endforeach()
endfunction()
