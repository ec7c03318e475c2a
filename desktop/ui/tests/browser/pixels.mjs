// Pixel measures of a PNG screenshot, computed by the browser itself in a blank page of the same
// session (no image library needed).

/** Runs `measure(image, arg)` in a blank page, where `image` is the PNG's {width, height, data}
 *  (RGBA bytes); `measure` runs in the page, so it may use nothing from outside but `arg`. */
async function measurePixels(context, png, measure, arg) {
  const page = await context.newPage();
  try {
    return await page.evaluate(
      async ([base64, source, arg]) => {
        const img = new Image();
        img.src = `data:image/png;base64,${base64}`;
        await img.decode();
        const canvas = document.createElement("canvas");
        canvas.width = img.width;
        canvas.height = img.height;
        const ctx = canvas.getContext("2d");
        ctx.drawImage(img, 0, 0);
        const { data } = ctx.getImageData(0, 0, img.width, img.height);
        // The measure comes as its source text; the page evaluates it in its own realm.
        const fn = (0, eval)(`(${source})`);
        return fn({ width: img.width, height: img.height, data }, arg);
      },
      [png.toString("base64"), measure.toString(), arg],
    );
  } finally {
    await page.close();
  }
}

/** The number of colours, and the share of the pixels that the commonest colour covers. */
export function imageStats(context, png) {
  return measurePixels(context, png, ({ width, height, data }) => {
    const counts = new Map();
    for (let i = 0; i < data.length; i += 4) {
      const key = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
    const dominant = Math.max(...counts.values());
    return { width, height, colours: counts.size, dominantShare: dominant / (data.length / 4) };
  });
}

/** For each row of a PNG screenshot, the share of its pixels within `tolerance` (per channel) of
 *  the colour `[r, g, b]`. */
export function colourShareByRow(context, png, [r, g, b], tolerance = 40) {
  return measurePixels(
    context,
    png,
    ({ width, height, data }, [colour, tolerance]) => {
      const shares = [];
      for (let y = 0; y < height; y += 1) {
        let near = 0;
        for (let x = 0; x < width; x += 1) {
          const i = (y * width + x) * 4;
          if (colour.every((c, k) => Math.abs(data[i + k] - c) <= tolerance)) near += 1;
        }
        shares.push(near / width);
      }
      return shares;
    },
    [[r, g, b], tolerance],
  );
}
