# cmake -DMAKE=ON -DNAMES=a;b -DROOT=dir -P privatetestdirs.cmake: makes ROOT/NAME/runtime (mode
# 0700, as a runtime directory must be) and ROOT/NAME/tmp for each name, all empty.
# cmake -DMAKE=OFF -DROOT=dir -P privatetestdirs.cmake: removes ROOT.
file(REMOVE_RECURSE ${ROOT})
if(MAKE)
    foreach(name IN LISTS NAMES)
        file(MAKE_DIRECTORY ${ROOT}/${name}/runtime ${ROOT}/${name}/tmp)
        file(CHMOD ${ROOT}/${name}/runtime PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    endforeach()
endif()
