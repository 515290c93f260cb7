# Two entry points for a fresh Debian machine: `make run` and `make test`.
# Each first installs the Debian packages that are missing, then builds with CMake in build/.

BUILD_DIR := build
WINDOWS_BUILD_DIR := build-win
JOBS := $(shell nproc 2>/dev/null || echo 2)

BUILD_PACKAGES := g++ cmake make qt6-base-dev libgl-dev libxcb1-dev
# The Windows program is cross-built in mingw-w64's posix thread model, which
# GoogleTest needs; it is linked statically, so it runs with no DLL beside it.
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix googletest wine wine64 xvfb
TEST_PACKAGES := $(BUILD_PACKAGES) $(WINDOWS_PACKAGES) libgtest-dev libgmock-dev \
	libbenchmark-dev clang-14 libclang-rt-14-dev openbox xdotool x11-utils wmctrl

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

.PHONY: all run test bench build build-deps test-deps windows windows-deps artwork clean

all: build

build-deps:
	$(call install_missing,$(BUILD_PACKAGES))

test-deps:
	$(call install_missing,$(TEST_PACKAGES))

windows-deps:
	$(call install_missing,$(WINDOWS_PACKAGES))

# Configured on every call, so that tools installed since the last call are found.
build: build-deps
	cmake -S . -B $(BUILD_DIR) -DBUILD_TESTING=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS)

# build-win/tarnwell.exe, cross-built with mingw-w64.
windows: windows-deps
	cmake -S . -B $(WINDOWS_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
	cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/tarnwell

# Every test of both programs: the Linux one headless, the Windows one
# under Wine.
test: test-deps windows
	cmake -S . -B $(BUILD_DIR) -DBUILD_TESTING=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)
	runtime_dir=$$(mktemp -d) && chmod 700 "$$runtime_dir" && \
	QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$$runtime_dir" \
		ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) && \
	XDG_RUNTIME_DIR="$$runtime_dir" \
		ctest --test-dir $(WINDOWS_BUILD_DIR) --output-on-failure; \
	status=$$?; rm -rf "$$runtime_dir"; exit $$status

bench: test-deps
	cmake -S . -B $(BUILD_DIR) -DBUILD_TESTING=ON
	cmake --build $(BUILD_DIR) -j $(JOBS) --target zip_log_benchmark
	./$(BUILD_DIR)/bench/zip_log_benchmark

# Redraws the icon and the banner in resources/.
artwork: build
	cmake --build $(BUILD_DIR) --target draw_artwork
	./$(BUILD_DIR)/draw_artwork resources

clean:
	rm -rf $(BUILD_DIR) $(WINDOWS_BUILD_DIR)
