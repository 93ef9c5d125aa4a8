# What the install and package scripts check with: commands that must succeed, texts that must
# match, binaries that must record the shared library.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}\n${output}")
    endif()
    set(last_output "${output}" PARENT_SCOPE)
endfunction()

# Fails unless text matches every regular expression after it.
function(expect_all what text)
    foreach(expected IN LISTS ARGN)
        if(NOT text MATCHES "${expected}")
            message(FATAL_ERROR "${what} lacks \"${expected}\":\n${text}")
        endif()
    endforeach()
endfunction()

function(expect_needs_the_library binary)
    run(readelf -d ${binary})
    expect_all("readelf -d ${binary}" "${last_output}"
               "\\(NEEDED\\)[^\n]*\\[libImmersaLib\\.so\\.0\\]")
endfunction()

# The tool's own functions are in immersa::tool; of the library's namespace it may hold only the
# inline members of the inspection records of the installed header, no copy of the library.
function(expect_no_copy_of_the_library binary)
    run(nm -C --defined-only ${binary})
    string(REGEX MATCHALL "[^\n]* immersa::[^\n]*" library_symbols "${last_output}")
    list(FILTER library_symbols EXCLUDE REGEX
         " immersa::(tool::|(InspectedEffect|InspectedDescription|IntensityPiece|IntensityAnalysis|InstallationSearch)::)")
    if(library_symbols)
        list(JOIN library_symbols "\n" listed)
        message(FATAL_ERROR "${binary} holds copies of the library's functions:\n${listed}")
    endif()
endfunction()
