// node scripts/three-export-glb.mjs PREFIX OUT.glb: writes a .glb with
// three.js's GLTFExporter (npm package three installed under PREFIX, see
// scripts/install-validator), an outside writer for the importer's tests.
// The scene: a box (12 triangles) and, below a turned and scaled group, a
// torus with 8 x 12 x 2 = 192 triangles in a second material. Prints the
// triangle count of each mesh.
import { writeFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import path from 'node:path';

const [prefix, out] = process.argv.slice(2);
if (!prefix || !out) {
  console.error('usage: node three-export-glb.mjs PREFIX OUT.glb');
  process.exit(2);
}

// GLTFExporter reads its binary result back through FileReader, which node
// lacks; Blob.arrayBuffer() does the same.
globalThis.FileReader = class {
  readAsArrayBuffer(blob) {
    blob.arrayBuffer().then((buffer) => {
      this.result = buffer;
      this.onloadend?.();
    });
  }
  readAsDataURL(blob) {
    blob.arrayBuffer().then((buffer) => {
      this.result = 'data:' + (blob.type || 'application/octet-stream') + ';base64,' +
        Buffer.from(buffer).toString('base64');
      this.onloadend?.();
    });
  }
};

const threeDir = path.join(path.resolve(prefix), 'node_modules', 'three');
const THREE = await import(pathToFileURL(path.join(threeDir, 'build/three.module.js')).href);
const { GLTFExporter } = await import(
  pathToFileURL(path.join(threeDir, 'examples/jsm/exporters/GLTFExporter.js')).href);

const scene = new THREE.Scene();
const box = new THREE.Mesh(new THREE.BoxGeometry(1, 2, 3),
  new THREE.MeshStandardMaterial({ color: 0x8080ff }));
box.position.set(1, 0, -2);
scene.add(box);
const group = new THREE.Group();
group.rotation.set(0.3, 1.1, 0);
group.scale.set(2, 2, 2);
const torus = new THREE.Mesh(new THREE.TorusGeometry(1, 0.4, 8, 12),
  new THREE.MeshStandardMaterial({ color: 0xff8040 }));
torus.position.set(0, 3, 0);
group.add(torus);
scene.add(group);

const glb = await new GLTFExporter().parseAsync(scene, { binary: true });
writeFileSync(out, Buffer.from(glb));
for (const mesh of [box, torus]) console.log(mesh.geometry.index.count / 3);
