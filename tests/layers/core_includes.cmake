# Fails when a file of a core folder includes a header of QtWidgets or QtGui: <QtWidgets/...>,
# <QtGui/...>, the module headers themselves, or a class header of theirs named bare
# (<QWidget>, <QFont>). The windows of a subsystem live in its folder too: the sources of the
# *_dialogs targets and the headers beside them are left out.
#
# cmake -DROOT=DIR -DFOLDERS=a|b -DWINDOW_SOURCES=x.cpp|... -DQT_MODULE_DIRS=.../QtWidgets|.../QtGui
#       -P core_includes.cmake          (lists separated by |; the sources absolute paths)
cmake_minimum_required(VERSION 3.25)

foreach(list FOLDERS WINDOW_SOURCES QT_MODULE_DIRS)
    string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()

set(windows)
foreach(source IN LISTS WINDOW_SOURCES)
    get_filename_component(dir ${source} DIRECTORY)
    get_filename_component(stem ${source} NAME_WE)
    list(APPEND windows ${source} ${dir}/${stem}.h)
endforeach()

set(offences)
foreach(folder IN LISTS FOLDERS)
    file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
    foreach(file IN LISTS files)
        if(file IN_LIST windows)
            continue()
        endif()
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1"
                header "${line}")
            set(bad FALSE)
            if(header MATCHES "^(QtWidgets|QtGui)(/|$)")
                set(bad TRUE)
            elseif(NOT header MATCHES "/")
                foreach(module IN LISTS QT_MODULE_DIRS)
                    if(header MATCHES "^Q" AND EXISTS ${module}/${header})
                        set(bad TRUE)
                    endif()
                endforeach()
            endif()
            if(bad)
                file(RELATIVE_PATH shown ${ROOT} ${file})
                list(APPEND offences "${shown}: <${header}>")
            endif()
        endforeach()
    endforeach()
endforeach()

if(offences)
    list(JOIN offences "\n  " listed)
    message(FATAL_ERROR "window headers included by core files (they belong in the folder's "
        "*_dialogs target):\n  ${listed}")
endif()
message(STATUS "No core file includes QtWidgets or QtGui.")
