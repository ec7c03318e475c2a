// Colour statistics of a PNG screenshot, computed by the browser itself in a blank page of the
// same session (no image library needed).
export async function imageStats(context, png) {
  const page = await context.newPage();
  try {
    return await page.evaluate(async (base64) => {
      const img = new Image();
      img.src = `data:image/png;base64,${base64}`;
      await img.decode();
      const canvas = document.createElement("canvas");
      canvas.width = img.width;
      canvas.height = img.height;
      const ctx = canvas.getContext("2d");
      ctx.drawImage(img, 0, 0);
      const { data } = ctx.getImageData(0, 0, img.width, img.height);
      const counts = new Map();
      for (let i = 0; i < data.length; i += 4) {
        const key = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        counts.set(key, (counts.get(key) ?? 0) + 1);
      }
      const dominant = Math.max(...counts.values());
      return { width: img.width, height: img.height, colours: counts.size, dominantShare: dominant / (data.length / 4) };
    }, png.toString("base64"));
  } finally {
    await page.close();
  }
}

/** For each row of a PNG screenshot, the share of its pixels within `tolerance` (per channel) of
 *  the colour `[r, g, b]`; computed like the statistics above. */
export async function colourShareByRow(context, png, [r, g, b], tolerance = 40) {
  const page = await context.newPage();
  try {
    return await page.evaluate(
      async ([base64, colour, tolerance]) => {
        const img = new Image();
        img.src = `data:image/png;base64,${base64}`;
        await img.decode();
        const canvas = document.createElement("canvas");
        canvas.width = img.width;
        canvas.height = img.height;
        const ctx = canvas.getContext("2d");
        ctx.drawImage(img, 0, 0);
        const { data } = ctx.getImageData(0, 0, img.width, img.height);
        const shares = [];
        for (let y = 0; y < img.height; y += 1) {
          let near = 0;
          for (let x = 0; x < img.width; x += 1) {
            const i = (y * img.width + x) * 4;
            if (colour.every((c, k) => Math.abs(data[i + k] - c) <= tolerance)) near += 1;
          }
          shares.push(near / img.width);
        }
        return shares;
      },
      [png.toString("base64"), [r, g, b], tolerance],
    );
  } finally {
    await page.close();
  }
}
