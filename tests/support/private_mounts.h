#pragma once
// For a child process that mounts what only it may see: a mount namespace of its own, entered
// through a user namespace when not root, with every mount private so nothing propagates out.
bool EnterPrivateMounts();
