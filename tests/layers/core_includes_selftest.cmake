# The include check itself, on a small tree: it must name exactly the core files that include
# a QtWidgets or QtGui header, in each of the three spellings, and leave the windows alone.
# cmake -DCHECK=core_includes.cmake -DFIXTURE=DIR -DQT_MODULE_DIRS=... -P core_includes_selftest.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(
    COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -DFOLDERS=core
        -DWINDOW_SOURCES=${FIXTURE}/core/window_dialog.cpp "-DQT_MODULE_DIRS=${QT_MODULE_DIRS}"
        -P ${CHECK}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with window headers in its core:\n${output}")
endif()
foreach(expected "core/module_header.cpp: <QtWidgets/QWidget>" "core/module_itself.h: <QtGui>"
        "core/bare_class.h: <QFont>" "core/nested/bare_widget.cpp: <QPushButton>")
    string(FIND "${output}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the check did not name ${expected}:\n${output}")
    endif()
endforeach()
foreach(unexpected "window_dialog" "core_only")
    string(FIND "${output}" "${unexpected}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "the check named ${unexpected}, which may include what it does:\n"
            "${output}")
    endif()
endforeach()
message(STATUS "The include check names every window header of the fixture's core and no more.")
