# The Debian package: `tools/dev.sh package` (or `cpack` in the build tree)
# makes tvrnprovider_<version>_amd64.deb of what `cmake --install` puts under
# /usr, with maintainer scripts that register the module into the CIM servers
# found on the machine and take it out again on removal.

set(_doc share/doc/tvrnprovider)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tvrnprovider-register.8)

# The registration script: the script itself beside the class files, and a
# command that runs it for the installation it belongs to.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/register.sh ${CMAKE_CURRENT_LIST_DIR}/servers.sh
        DESTINATION ${TVRN_INSTALL_DATA_DIR})
install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/tvrnprovider-register DESTINATION sbin)
execute_process(COMMAND gzip -9nc ${CMAKE_CURRENT_LIST_DIR}/tvrnprovider-register.8
                OUTPUT_FILE ${CMAKE_BINARY_DIR}/package/tvrnprovider-register.8.gz)
install(FILES ${CMAKE_BINARY_DIR}/package/tvrnprovider-register.8.gz DESTINATION share/man/man8)

# Documentation: the README, the copyright and a changelog of the version.
string(TIMESTAMP _changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/package/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/package/changelog)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_LIST_DIR}/copyright
              ${CMAKE_BINARY_DIR}/package/changelog.gz
        DESTINATION ${_doc})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tvrnprovider)
set(CPACK_PACKAGE_VERSION ${TVRN_PACKAGE_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "tvrnprovider maintainers <maintainers@tvrnprovider.example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CIM provider for Tavrin FC HBAs and converged network adapters")
# The lines after the summary; CPack indents them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "libtvrnprovider.so is a CMPI provider module that SFCB or OpenPegasus loads
to present Tavrin Fibre Channel HBAs and converged network adapters as CIM
instances of the SMI-S Storage HBA family: inventory, profile registration,
a JSON-RPC management tunnel, diagnostics, alerts and firmware update.
.
Installing the package registers the module into each CIM server found on
the machine; tvrnprovider-register registers it later or removes it.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${TVRN_PACKAGE_VERSION})
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Run-time libraries as dpkg-shlibdeps finds them; the adapter library is
# opened at run time and the CIM server is the site's choice.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/postinst ${CMAKE_CURRENT_LIST_DIR}/prerm ${CMAKE_CURRENT_LIST_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
