# Warning flags for the project's own targets (not for consumers of the installed library).
function(immersa_target_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(IMMERSA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
