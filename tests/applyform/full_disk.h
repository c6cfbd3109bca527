// A full disk under the current folder, for a child process: a tmpfs of
// one page, filled up, mounted over the folder in a mount namespace of the
// child's own, so nothing outside the child sees it.
#pragma once

namespace applyform_test {

// False where the system gives no mount namespace (neither as root nor in
// a user namespace); the caller then skips.
bool MountFullDiskHere();

}  // namespace applyform_test
