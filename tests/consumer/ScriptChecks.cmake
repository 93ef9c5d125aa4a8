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
