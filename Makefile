# Two entry points for a fresh Debian machine: `make run` and `make test`.
# Each first installs the Debian packages that are missing, then builds with CMake in build/.

BUILD_DIR := build
WINDOWS_BUILD_DIR := build-win
JOBS := $(shell nproc 2>/dev/null || echo 2)

BUILD_PACKAGES := g++ cmake make lld qt6-base-dev libgl-dev libxcb1-dev libglib2.0-dev pkgconf
# The Windows program is cross-built in mingw-w64's posix thread model, which
# GoogleTest needs; it is linked statically, so it runs with no DLL beside it.
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix googletest wine wine64 xvfb nsis
# The Debian package: debhelper builds it, from the files git lists, and
# lintian and appstreamcli check it.
PACKAGE_PACKAGES := $(BUILD_PACKAGES) $(WINDOWS_PACKAGES) git debhelper dpkg-dev lintian appstream
TEST_PACKAGES := $(PACKAGE_PACKAGES) libgtest-dev libgmock-dev \
	libbenchmark-dev clang-14 libclang-rt-14-dev clang-tidy-14 clang-format-14 openbox icewm xdotool x11-utils \
	wmctrl desktop-file-utils libglib2.0-bin strace at-spi2-core python3-pyatspi dbus-daemon \
	libxfixes-dev
PICTURE_PACKAGES := $(TEST_PACKAGES) imagemagick

# `make test` stops at any compiler warning; other builds only show them.
WARNINGS_AS_ERRORS := -DTARNWELL_WARNINGS_AS_ERRORS=OFF
test: WARNINGS_AS_ERRORS := -DTARNWELL_WARNINGS_AS_ERRORS=ON

# The Linux sources that clang-tidy reads in `make test`.
TIDY_SOURCES := $(CURDIR)/(app|catalogue|commands|launch|platform/(gio|posix|qt)|resources/artwork|tests|bench)/
# The Windows sources, read from the Windows build's own compile database as
# mingw-w64's GCC compiles them: for its target, with that GCC's C++ library
# and mingw-w64's C headers in place of this machine's. Win32 hands pointers
# over as integers (a window's LONG_PTR, a message's LPARAM), so the check
# against integer-to-pointer casts is left out there.
WINDOWS_TIDY_SOURCES := $(CURDIR)/(platform/win32|tests/windows|bench/windows)/
MINGW_CXX := x86_64-w64-mingw32-g++-posix
MINGW_CXX_INCLUDE = $(shell $(MINGW_CXX) -print-file-name=include)
WINDOWS_TIDY_ARGS = -extra-arg-before=--target=x86_64-w64-mingw32 -extra-arg=-nostdlibinc \
	$(foreach dir,c++ c++/x86_64-w64-mingw32 c++/backward,-extra-arg=-isystem$(MINGW_CXX_INCLUDE)/$(dir)) \
	-extra-arg=-idirafter/usr/x86_64-w64-mingw32/include -checks=-performance-no-int-to-ptr

# The tests that change the machine (they add system users, or install and
# remove the Debian package) run only as root, and only where CI is set (as
# CI sets it) or `make test MACHINE_TESTS=1` asks for them; elsewhere they
# are skipped, saying so.
MACHINE_TESTS ?= $(if $(CI),1,0)

# The logs of the test runs that run a failed test once more; what passed
# only then is named at the end of `make test`.
RUN_AGAIN_LOGS := build-sanitize/run-again.log $(WINDOWS_BUILD_DIR)/run-again-window.log \
	$(WINDOWS_BUILD_DIR)/run-again.log

# The C++ sources of both programs, tests and benchmarks, laid out by
# .clang-format: `make format` applies it, `make test` checks it.
FORMAT_SOURCES = $(shell git ls-files '*.cpp' '*.h')
CLANG_FORMAT := clang-format-14

# Root installs directly; anyone else goes through sudo.
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

define install_missing
	@missing=""; \
	for package in $(1); do \
		dpkg-query -W -f='$${Status}\n' "$$package" 2>/dev/null | grep -q '^install ok installed$$' \
			|| missing="$$missing $$package"; \
	done; \
	if [ -n "$$missing" ]; then \
		echo "Installing:$$missing"; \
		$(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
		$(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi
endef

.PHONY: all run install test bench pictures package build build-deps test-deps picture-deps \
	package-deps windows windows-deps artwork format format-check clean

all: build

build-deps:
	$(call install_missing,$(BUILD_PACKAGES))

test-deps:
	$(call install_missing,$(TEST_PACKAGES))

picture-deps:
	$(call install_missing,$(PICTURE_PACKAGES))

windows-deps:
	$(call install_missing,$(WINDOWS_PACKAGES))

package-deps:
	$(call install_missing,$(PACKAGE_PACKAGES))

# Configured on every call, so that tools installed since the last call are
# found. The builds are the presets in CMakePresets.json: "release" in build/,
# "windows" in build-win/ and, for the tests, "sanitizers" in build-sanitize/.
build: build-deps
	cmake --preset release -DBUILD_TESTING=OFF $(WARNINGS_AS_ERRORS)
	cmake --build --preset release -j $(JOBS)

# build-win/tarnwell.exe, cross-built with mingw-w64.
windows: windows-deps
	cmake --preset windows $(WARNINGS_AS_ERRORS)
	cmake --build --preset windows -j $(JOBS)

run: build
	./$(BUILD_DIR)/tarnwell

# The program, its menu entry and its icon, under /usr/local.
install: build
	$(SUDO) cmake --install $(BUILD_DIR)

# build/tarnwell_<version>_<arch>.deb, built by debhelper from a copy of the
# sources, and the Windows installer, build-win/tarnwell-<version>-setup.exe.
# The copy holds the files git tracks or would track (changes not yet
# committed included), so no build tree or other leftover goes into it.
DEB_VERSION := $(shell sed -n '1s/^tarnwell (\(.*\)).*/\1/p' debian/changelog)
UPSTREAM_VERSION := $(firstword $(subst -, ,$(DEB_VERSION)))
package: package-deps windows
	rm -rf $(BUILD_DIR)/deb
	mkdir -p $(BUILD_DIR)/deb/tarnwell-$(UPSTREAM_VERSION)
	@git rev-parse --git-dir >/dev/null || \
		{ echo "make package copies the files git tracks: run it in a clone"; exit 1; }
	git ls-files -z --cached --others --exclude-standard | \
		tar -c --null --files-from=- --ignore-failed-read -f - | \
		tar -x -C $(BUILD_DIR)/deb/tarnwell-$(UPSTREAM_VERSION)
	cd $(BUILD_DIR)/deb/tarnwell-$(UPSTREAM_VERSION) && dpkg-buildpackage -b -us -uc -j$(JOBS)
	cp $(BUILD_DIR)/deb/tarnwell_$(DEB_VERSION)_$$(dpkg --print-architecture).deb $(BUILD_DIR)/
	@echo "Built $(BUILD_DIR)/tarnwell_$(DEB_VERSION)_$$(dpkg --print-architecture).deb and" \
		"$(WINDOWS_BUILD_DIR)/tarnwell-$(UPSTREAM_VERSION)-setup.exe"

# Every test of both programs, the Linux one headless, the Windows one
# under Wine, and of both packages; the core and window tests once more
# under AddressSanitizer and UndefinedBehaviorSanitizer (where a test that
# starts a second program, several times slower there, may run out of time
# on a busy machine, so a failed one is run once more, as a failed Windows
# test is, since Wine may take keys, clicks and messages late there), and
# clang-tidy's checks of the Linux and the Windows sources.
test: test-deps format-check package
	cmake --preset release $(WARNINGS_AS_ERRORS)
	cmake --build --preset release -j $(JOBS)
	cmake --preset sanitizers
	cmake --build --preset sanitizers -j $(JOBS)
	run-clang-tidy-14 -quiet -p $(BUILD_DIR) -j $(JOBS) '$(TIDY_SOURCES)' >$(BUILD_DIR)/clang-tidy.log 2>&1 \
		|| { sed 's/\x1b\[[0-9;]*m//g' $(BUILD_DIR)/clang-tidy.log | grep -E '(error|warning): '; exit 1; }
	run-clang-tidy-14 -quiet -p $(WINDOWS_BUILD_DIR) -j $(JOBS) $(WINDOWS_TIDY_ARGS) \
		'$(WINDOWS_TIDY_SOURCES)' >$(WINDOWS_BUILD_DIR)/clang-tidy.log 2>&1 \
		|| { sed 's/\x1b\[[0-9;]*m//g' $(WINDOWS_BUILD_DIR)/clang-tidy.log | grep -E '(error|warning): '; exit 1; }
	rm -f $(RUN_AGAIN_LOGS)
	runtime_dir=$$(mktemp -d) && chmod 700 "$$runtime_dir" && \
	export TARNWELL_MACHINE_TESTS=$(MACHINE_TESTS) && \
	XDG_RUNTIME_DIR="$$runtime_dir" \
		ctest --test-dir build-sanitize -L '^(core|qt_window)$$' --output-on-failure -j $(JOBS) \
			--repeat until-pass:2 -O build-sanitize/run-again.log && \
	QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$$runtime_dir" \
		ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) && \
	XDG_RUNTIME_DIR="$$runtime_dir" \
		ctest --test-dir $(WINDOWS_BUILD_DIR) --output-on-failure -LE '^wine_input$$' \
			--repeat until-pass:2 -O $(WINDOWS_BUILD_DIR)/run-again-window.log && \
	XDG_RUNTIME_DIR="$$runtime_dir" \
		ctest --test-dir $(WINDOWS_BUILD_DIR) --output-on-failure -L '^wine_input$$' \
			--repeat until-pass:2 -O $(WINDOWS_BUILD_DIR)/run-again.log; \
	status=$$?; rm -rf "$$runtime_dir"; \
	tests/passed_when_run_again.sh $(RUN_AGAIN_LOGS); \
	[ "$(MACHINE_TESTS)" = 1 ] || echo "Skipped: the tests that add system users or install the" \
		"Debian package; as root, on a machine meant for it, make test MACHINE_TESTS=1 runs them."; \
	exit $$status

# Speed and memory, printed beside their floors; not part of the tests.
bench: test-deps windows
	cmake --preset release $(WARNINGS_AS_ERRORS)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tarnwell zip_log_benchmark baseline_window \
		startup_benchmark prompt_memory_benchmark list_change_benchmark pointer_move_benchmark \
		crossing_saves_benchmark crash_benchmark slow_folder_shim slow_folder_benchmark
	./$(BUILD_DIR)/bench/zip_log_benchmark
	./$(BUILD_DIR)/bench/crossing_saves_benchmark
	./$(BUILD_DIR)/bench/crash_benchmark
	bench/startup.sh $(BUILD_DIR)
	bench/huge_file_startup.sh $(BUILD_DIR)
	bench/prompt_memory.sh $(BUILD_DIR)
	bench/list_change.sh $(BUILD_DIR)
	bench/pointer_move.sh $(BUILD_DIR)
	bench/slow_folder.sh $(BUILD_DIR)
	cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS) --target tarnwell baseline_window \
		startup_benchmark refresh_benchmark
	bench/windows.sh $(WINDOWS_BUILD_DIR)

# Retakes the README's pictures of the window, on Linux and under Wine.
pictures: picture-deps build windows
	docs/window_picture.sh docs/window-linux.png $(abspath $(BUILD_DIR))/tarnwell
	tests/windows/make_wine_prefix.sh $(abspath $(WINDOWS_BUILD_DIR))/wine-pictures
	WINEPREFIX=$(abspath $(WINDOWS_BUILD_DIR))/wine-pictures WINEDEBUG=-all \
		docs/window_picture.sh docs/window-wine.png wine $(abspath $(WINDOWS_BUILD_DIR))/tarnwell.exe

# Redraws the icon and the banner in resources/.
artwork: build
	$(call install_missing,zlib1g-dev)
	cmake -S . -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) --target draw_artwork
	./$(BUILD_DIR)/draw_artwork resources

format: test-deps
	$(CLANG_FORMAT) -i $(FORMAT_SOURCES)

# Names each file whose layout differs, with the lines; `make format` mends them.
format-check: test-deps
	@$(CLANG_FORMAT) --dry-run --Werror $(FORMAT_SOURCES) || \
		{ echo "The files above are not laid out as .clang-format says: make format"; exit 1; }

clean:
	rm -rf $(BUILD_DIR) $(WINDOWS_BUILD_DIR) build-sanitize
