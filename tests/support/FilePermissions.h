#pragma once
// File permissions that bind the test even when it runs as root, so that a folder made
// unreadable or read-only with chmod refuses the code under test as it refuses a user.
//
// Root passes permission checks through two capabilities (overriding file modes and
// searching any folder). While a FilePermissionsBind exists, the calling thread has them
// off in its effective set; threads it starts meanwhile inherit that and keep it. As an
// ordinary user there is nothing to drop and nothing changes.

class FilePermissionsBind {
public:
    FilePermissionsBind();
    // Raises the capabilities again on the calling thread (the one that made this).
    ~FilePermissionsBind();
    FilePermissionsBind(const FilePermissionsBind&) = delete;
    FilePermissionsBind& operator=(const FilePermissionsBind&) = delete;

    // False when the capabilities could not be dropped: chmod would not bind.
    bool Binding() const { return binding_; }

private:
    bool binding_ = false;
    bool dropped_ = false;
};
