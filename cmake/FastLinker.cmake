# Each test and tool links the whole application with the web engine; with the default GNU
# linker that is most of a clean build on two cores. LLVM's linker does the same several times
# faster, so it is used where the toolchain has it.
option(TALLOWMERE_FAST_LINKER "Link with lld when the compiler can use it" ON)
if(TALLOWMERE_FAST_LINKER AND NOT MSVC)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" TALLOWMERE_HAS_LLD)
  if(TALLOWMERE_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
