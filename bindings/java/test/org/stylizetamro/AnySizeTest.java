package org.stylizetamro;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;

import java.nio.ByteBuffer;
import java.util.Arrays;
import java.util.stream.Stream;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Pictures of sizes off the 8 x 4 grid, odd sides included, by every route a frame can take: each
 * comes out as the picture padded to the grid (its last column and row repeated), stylized and cut
 * back.
 */
class AnySizeTest {
  static final int[][] SIZES = {{1, 1}, {7, 3}, {64, 30}, {317, 233}, {322, 242}};
  static final Frames.Video CLIP = Frames.readY4m(Frames.data("walkers_320x240.y4m"));

  static Stream<Arguments> cases() {
    return GoldenFramesTest.routes().flatMap(route -> Arrays.stream(SIZES)
        .map(size -> Arguments.of(route.get()[0], route.get()[1], size[0], size[1])));
  }

  @ParameterizedTest(name = "{0}: {2} x {3}")
  @MethodSource("cases")
  void aPictureComesOutAsItsPaddedPictureCutBack(String routeName, GoldenFramesTest.Route route,
      int width, int height) {
    int paddedWidth = (width + 7) / 8 * 8;
    int paddedHeight = (height + 3) / 4 * 4;
    try (Stylizer stylizer = new Stylizer(width, height);
         Stylizer padded = new Stylizer(paddedWidth, paddedHeight)) {
      for (int k = 0; k < 3; k++) {
        byte[] frame = Frames.fitted(CLIP.frames().get(k), CLIP.width(), CLIP.height(), width,
            height);
        ByteBuffer reference =
            GoldenFramesTest.direct(Frames.fitted(frame, width, height, paddedWidth, paddedHeight));
        padded.process(Planes.i420(reference, paddedWidth, paddedHeight), 4);
        byte[] expected = Frames.fitted(GoldenFramesTest.bytes(reference), paddedWidth,
            paddedHeight, width, height);
        assertArrayEquals(expected, route.run(stylizer, frame, width, height, 4), "frame " + k);
      }
    }
  }
}
