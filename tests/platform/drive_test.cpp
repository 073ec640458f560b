/*
 * Tests drive classification and listing against a fake mount table and sysfs tree set up in a
 * temporary folder. The fixture writes the mount lines and builds disks with removable flags and
 * partition links, then redirects the platform code with SetMountTable and SetSysfsRoot. TearDown
 * points both back at /proc/self/mounts and /sys. Free space is checked on the real root.
 */
#include "platform/drive.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "util/text.h"

namespace vidarc {
namespace {

namespace fs = std::filesystem;

// A fake mount table and sysfs tree: sdb is a removable disk with one
// partition, sda a fixed one, sr0 an optical drive.
class Drive : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TextToBytes(m_dir.path());
    // "\040" is the mount table's escape for a space, so the second mount point is "/media/usb
    // stick".
    std::ofstream(root + "/mounts") << "/dev/sda2 / ext4 rw 0 0\n"
                                       "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
                                       "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
                                       "server:/export /mnt/share nfs4 rw 0 0\n"
                                       "//nas/video /mnt/nas cifs rw 0 0\n"
                                       "tmpfs /tmp tmpfs rw 0 0\n";
    MakeDisk("sda", 0, {"sda2"});
    MakeDisk("sdb", 1, {"sdb1"});
    MakeDisk("sr0", 1, {});
    SetMountTable(root + "/mounts");
    SetSysfsRoot(root + "/sys");
  }
  void TearDown() override {
    SetMountTable("/proc/self/mounts");
    SetSysfsRoot("/sys");
  }
  // Each disk gets a device folder with its removable flag and links under block and class/block.
  // Each partition is a subfolder with a partition file and its own class/block link.
  void MakeDisk(const std::string& disk, int removable, std::initializer_list<std::string> parts) {
    fs::path d = root + "/sys/devices/pci0/" + disk;
    fs::create_directories(d);
    std::ofstream(d / "removable") << removable << "\n";
    fs::create_directories(root + "/sys/block");
    fs::create_directories(root + "/sys/class/block");
    fs::create_symlink(d, root + "/sys/block/" + disk);
    fs::create_symlink(d, root + "/sys/class/block/" + disk);
    for (const auto& p : parts) {
      fs::create_directories(d / p);
      std::ofstream(d / p / "partition") << "1\n";
      fs::create_symlink(d / p, root + "/sys/class/block/" + p);
    }
  }
  QTemporaryDir m_dir;
  std::string root;
};

// A path takes the kind of the longest mount point containing it, so "/media/usb stickier" falls
// back to the root's fixed disk. A relative path has no root.
TEST_F(Drive, KindsByMountAndSysfs) {
  struct { const char* path; DriveType want; } cases[] = {
      {"/home/op/Vidarc", DRIVE_FIXED},
      {"/media/usb stick/Player", DRIVE_REMOVABLE},
      {"/media/usb stick", DRIVE_REMOVABLE},
      {"/media/usb stickier", DRIVE_FIXED},  // a prefix of a mount point is not inside it
      {"/media/cdrom/vidarc", DRIVE_CDROM},
      {"/mnt/share/bin", DRIVE_REMOTE},
      {"/mnt/nas", DRIVE_REMOTE},
      {"/tmp/x", DRIVE_FIXED},
      {"relative/path", DRIVE_NO_ROOT_DIR},
  };
  for (auto c : cases) EXPECT_EQ(GetDriveType(c.path), c.want) << c.path;
}

TEST_F(Drive, MissingMountTableIsUnknown) {
  // With no readable mount table no path can be classified.
  SetMountTable(root + "/none");
  EXPECT_EQ(GetDriveType("/home"), DRIVE_UNKNOWN);
}

// The drives offered for a copy: real file systems whose mount points can be
// entered, named by label or kind.
TEST_F(Drive, ListsMountPointsOfRealFileSystems) {
  // Mount points are created for all but "gone", which therefore cannot be entered. The list
  // leaves out proc, tmpfs, the unenterable entry and the optical drive at cd, and lists the stick
  // once despite its repeated line.
  for (const char* d : {"stick", "disk", "cd", "share", "ram", "tmp", "proc"}) fs::create_directories(root + "/m/" + d);
  const std::string m = root + "/m/";
  std::ofstream(root + "/mounts2") << "/dev/sda2 " << m << "disk ext4 rw 0 0\n"
                                   << "proc " << m << "proc proc rw 0 0\n"
                                   << "/dev/sr0 " << m << "cd iso9660 ro 0 0\n"
                                   << "server:/export " << m << "share nfs4 rw 0 0\n"
                                   << "/dev/ram0 " << m << "ram ext2 rw 0 0\n"
                                   << "tmpfs " << m << "tmp tmpfs rw 0 0\n"
                                   << "/dev/sdb1 " << m << "gone vfat rw 0 0\n"
                                   << "/dev/sdb1 " << m << "stick vfat rw 0 0\n"
                                   << "/dev/sdb1 " << m << "stick vfat rw 0 0\n";
  SetMountTable(root + "/mounts2");
  fs::create_directories(root + "/labels");
  // The label link's "\x20" escape is shown as a space. OTHER points at an unmounted device, so it
  // names nothing.
  fs::create_symlink("/dev/sdb1", root + "/labels/MY\\x20STICK");
  fs::create_symlink("/dev/sdc9", root + "/labels/OTHER");
  SetLabelFolder(root + "/labels");
  const std::vector<DriveEntry> drives = ListDrives();
  // The label folder is restored right after listing, before any assertion can return early.
  SetLabelFolder("/dev/disk/by-label");
  struct Want {
    std::string root, label;
    DriveType type;
  };
  const std::vector<Want> want = {{m + "disk", "", DRIVE_FIXED},
                                  {m + "share", "", DRIVE_REMOTE},
                                  {m + "ram", "", DRIVE_RAMDISK},
                                  {m + "stick", "MY STICK", DRIVE_REMOVABLE}};
  ASSERT_EQ(want.size(), drives.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(want[i].root, drives[i].root);
    EXPECT_EQ(want[i].label, drives[i].label);
    EXPECT_EQ(want[i].type, drives[i].type);
  }
}

// Succeeds with a nonzero count for the root folder and fails for a folder that does not exist.
TEST(DriveSpace, FreeBytesOfAnExistingFolderAndFailureOtherwise) {
  uint64_t free = 0;
  EXPECT_TRUE(GetFreeBytes("/", free));
  EXPECT_GT(free, 0u);
  EXPECT_FALSE(GetFreeBytes("/no/such/folder/anywhere", free));
}

}  // namespace
}  // namespace vidarc
