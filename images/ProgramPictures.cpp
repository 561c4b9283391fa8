// The library is its compiled-in resource ":/images/program.tvimg" (platform/ImageLibrary.h reads it by name); this
// unit only gives the archive its place in the build.
namespace ProgramPictures {
int Anchor()
{
    return 0;
}
}  // namespace ProgramPictures
